// A compositor that keeps its buffers: a proxy between a client and the real
// compositor that hands the client every wl_buffer.release late for a while,
// and watches that the client never writes into a buffer it has committed
// before that buffer's release has reached it.
//
//   release_proxy NAME DELAY_MS WITHHOLD_MS
//
// Listens at $XDG_RUNTIME_DIR/NAME and connects each client to the compositor
// at $WAYLAND_DISPLAY. For WITHHOLD_MS from the client's first commit each
// release reaches it DELAY_MS late; after that, at once. It reads the
// protocol only as far as it must: which objects are shm pools, buffers and
// surfaces, which buffer a commit shows, and the shared memory behind each
// buffer (it keeps its own mapping of every pool). Prints "ready" once it
// listens; for every buffer written while held, "written while held: buffer
// N"; when a client leaves, "commits C releases R late L written W".
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Pool {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

struct Buffer {
    std::uint32_t pool = 0;
    std::size_t offset = 0, bytes = 0;
};

std::uint64_t checksum(const std::uint8_t* data, std::size_t bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ data[i]) * 1099511628211ULL;
    return h;
}

// One direction of a connection: bytes and descriptors read, not yet whole messages.
struct Stream {
    int fd = -1;
    std::vector<std::uint8_t> bytes;
    std::deque<int> fds;

    bool read() {
        std::uint8_t chunk[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 28)];
        iovec io{chunk, sizeof chunk};
        msghdr m{};
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &m, MSG_CMSG_CLOEXEC);
        if (n <= 0) return false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t i = 0; i < count; ++i) {
                    int passed;
                    std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                    fds.push_back(passed);
                }
            }
        bytes.insert(bytes.end(), chunk, chunk + n);
        return true;
    }
};

// Sends `data` and every descriptor queued in `fds` (which it closes) to `fd`.
bool send(int fd, const std::vector<std::uint8_t>& data, std::deque<int>& fds) {
    std::size_t done = 0;
    while (done < data.size() || !fds.empty()) {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 28)];
        iovec io{const_cast<std::uint8_t*>(data.data()) + done, data.size() - done};
        msghdr m{};
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        std::vector<int> sent;
        while (!fds.empty() && sent.size() < 28) {
            sent.push_back(fds.front());
            fds.pop_front();
        }
        if (!sent.empty()) {
            m.msg_control = control;
            m.msg_controllen = CMSG_SPACE(sizeof(int) * sent.size());
            cmsghdr* c = CMSG_FIRSTHDR(&m);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int) * sent.size());
            std::memcpy(CMSG_DATA(c), sent.data(), sizeof(int) * sent.size());
        }
        if (io.iov_len == 0 && sent.empty()) break;
        const ssize_t n = sendmsg(fd, &m, MSG_NOSIGNAL);
        for (int f : sent) close(f);
        if (n < 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::uint32_t word(const std::uint8_t* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

class Session {
public:
    Session(int client, int server, int delayMs, int withholdMs)
        : delay_(delayMs), withhold_(withholdMs) {
        fromClient_.fd = client;
        fromServer_.fd = server;
    }
    ~Session() {
        close(fromClient_.fd);
        close(fromServer_.fd);
        std::printf("commits %d releases %d late %d written %d\n", commits_, releases_, late_, written_);
        std::fflush(stdout);
    }

    int clientFd() const { return fromClient_.fd; }
    int serverFd() const { return fromServer_.fd; }

    // False once either side has gone.
    bool clientReadable() {
        if (!fromClient_.read()) return false;
        std::vector<std::uint8_t> out;
        poolFds_ = 0;
        whole(fromClient_, [&](const std::uint8_t* m, std::uint32_t size) {
            request(m);
            out.insert(out.end(), m, m + size);
        });
        return send(fromServer_.fd, out, fromClient_.fds);
    }
    bool serverReadable() {
        if (!fromServer_.read()) return false;
        std::vector<std::uint8_t> out;
        whole(fromServer_, [&](const std::uint8_t* m, std::uint32_t size) {
            if (event(m)) out.insert(out.end(), m, m + size);
        });
        return send(fromClient_.fd, out, fromServer_.fds);
    }
    // The late releases now due, handed on.
    bool due() {
        std::vector<std::uint8_t> out;
        const auto now = Clock::now();
        while (!late_queue_.empty() && late_queue_.front().first <= now) {
            deliverRelease(late_queue_.front().second, out);
            late_queue_.pop_front();
        }
        std::deque<int> none;
        return out.empty() || send(fromClient_.fd, out, none);
    }
    int msUntilDue() const {
        if (late_queue_.empty()) return -1;
        const auto left = late_queue_.front().first - Clock::now();
        return std::max(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
    }

private:
    template <typename F>
    static void whole(Stream& s, F each) {
        std::size_t at = 0;
        while (s.bytes.size() - at >= 8) {
            const std::uint32_t size = word(&s.bytes[at + 4]) >> 16;
            if (size < 8 || s.bytes.size() - at < size) break;
            each(&s.bytes[at], size);
            at += size;
        }
        s.bytes.erase(s.bytes.begin(), s.bytes.begin() + std::ptrdiff_t(at));
    }

    void request(const std::uint8_t* m) {
        const std::uint32_t id = word(m), opcode = word(m + 4) & 0xFFFF;
        const std::uint8_t* a = m + 8;
        if (id == 1 && opcode == 1) {
            registries_.insert(word(a));
        } else if (registries_.count(id) && opcode == 0) {
            // bind(name, interface, version, new id)
            const std::uint32_t length = word(a + 4);
            const std::string interface(reinterpret_cast<const char*>(a + 8), length ? length - 1 : 0);
            const std::uint32_t newId = word(a + 8 + ((length + 3) & ~3u) + 4);
            if (interface == "wl_shm") shms_.insert(newId);
            if (interface == "wl_compositor") compositors_.insert(newId);
        } else if (shms_.count(id) && opcode == 0) {
            // create_pool(new id, fd, size): the pool's descriptor is the next
            // one queued (the client passes no other).
            Pool pool;
            pool.size = word(a + 4);
            if (poolFds_ < fromClient_.fds.size()) {
                void* p = mmap(nullptr, pool.size, PROT_READ, MAP_SHARED, fromClient_.fds[poolFds_++], 0);
                if (p != MAP_FAILED) pool.data = static_cast<const std::uint8_t*>(p);
            }
            pools_[word(a)] = pool;
        } else if (pools_.count(id) && opcode == 0) {
            // create_buffer(new id, offset, width, height, stride, format)
            buffers_[word(a)] = {id, word(a + 4), std::size_t(word(a + 12)) * word(a + 16)};
        } else if (compositors_.count(id) && opcode == 0) {
            surfaces_.insert(word(a));
        } else if (surfaces_.count(id) && opcode == 1) {
            attached_[id] = word(a);
        } else if (surfaces_.count(id) && opcode == 6) {
            const auto b = attached_.find(id);
            if (b != attached_.end() && b->second) {
                if (!started_) {
                    started_ = true;
                    start_ = Clock::now();
                }
                ++commits_;
                // Committed again before the client got it back: it must be as it was.
                check(b->second);
                held_[b->second] = sum(b->second);
            }
            attached_.erase(id);
        }
    }

    // Whether the event goes on now.
    bool event(const std::uint8_t* m) {
        const std::uint32_t id = word(m), opcode = word(m + 4) & 0xFFFF;
        if (id == 1 && opcode == 1) {
            // delete_id: the id may be used again, for anything.
            const std::uint32_t gone = word(m + 8);
            for (auto it = late_queue_.begin(); it != late_queue_.end();)
                it = it->second == gone ? late_queue_.erase(it) : it + 1;
            buffers_.erase(gone);
            held_.erase(gone);
            surfaces_.erase(gone);
            pools_.erase(gone);
            return true;
        }
        if (!buffers_.count(id) || opcode != 0) return true;
        ++releases_;
        if (started_ && Clock::now() - start_ < std::chrono::milliseconds(withhold_)) {
            ++late_;
            late_queue_.push_back({Clock::now() + std::chrono::milliseconds(delay_), id});
            return false;
        }
        check(id);
        return true;
    }

    void deliverRelease(std::uint32_t id, std::vector<std::uint8_t>& out) {
        check(id);
        const std::uint32_t message[2] = {id, (8u << 16) | 0u};
        const auto* p = reinterpret_cast<const std::uint8_t*>(message);
        out.insert(out.end(), p, p + 8);
    }

    // The buffer, committed and now released to the client (or committed
    // again without that), as it was at its commit.
    void check(std::uint32_t id) {
        const auto h = held_.find(id);
        if (h == held_.end()) return;
        if (sum(id) != h->second) {
            ++written_;
            std::printf("written while held: buffer %u\n", id);
            std::fflush(stdout);
        }
        held_.erase(h);
    }

    std::uint64_t sum(std::uint32_t buffer) const {
        const auto b = buffers_.find(buffer);
        if (b == buffers_.end()) return 0;
        const auto p = pools_.find(b->second.pool);
        if (p == pools_.end() || !p->second.data || b->second.offset + b->second.bytes > p->second.size) return 0;
        return checksum(p->second.data + b->second.offset, b->second.bytes);
    }

    Stream fromClient_, fromServer_;
    std::size_t poolFds_ = 0;  // of those queued from the client, taken by pools
    int delay_, withhold_;
    bool started_ = false;
    Clock::time_point start_;
    std::set<std::uint32_t> registries_, shms_, compositors_, surfaces_;
    std::map<std::uint32_t, Pool> pools_;
    std::map<std::uint32_t, Buffer> buffers_;
    std::map<std::uint32_t, std::uint32_t> attached_;  // surface: buffer attached since its last commit
    std::map<std::uint32_t, std::uint64_t> held_;      // buffer: its checksum when committed
    std::deque<std::pair<Clock::time_point, std::uint32_t>> late_queue_;
    int commits_ = 0, releases_ = 0, late_ = 0, written_ = 0;
};

int listenAt(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) return -1;
    return fd;
}

int connectTo(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (argc != 4 || !runtime || !display) {
        std::fprintf(stderr, "usage: release_proxy NAME DELAY_MS WITHHOLD_MS (with XDG_RUNTIME_DIR, WAYLAND_DISPLAY)\n");
        return 2;
    }
    const std::string dir = runtime;
    const int listener = listenAt(dir + "/" + argv[1]);
    if (listener < 0) {
        std::perror("release_proxy: listen");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<std::unique_ptr<Session>> sessions;
    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        int timeout = -1;
        for (const auto& s : sessions) {
            fds.push_back({s->clientFd(), POLLIN, 0});
            fds.push_back({s->serverFd(), POLLIN, 0});
            const int due = s->msUntilDue();
            if (due >= 0 && (timeout < 0 || due < timeout)) timeout = due;
        }
        if (poll(fds.data(), fds.size(), timeout) < 0) continue;
        for (std::size_t i = sessions.size(); i-- > 0;) {
            const short fromClient = fds[1 + 2 * i].revents, fromServer = fds[2 + 2 * i].revents;
            bool alive = sessions[i]->due();
            if (alive && fromClient) alive = sessions[i]->clientReadable();
            if (alive && fromServer) alive = sessions[i]->serverReadable();
            if (!alive) sessions.erase(sessions.begin() + std::ptrdiff_t(i));
        }
        if (fds[0].revents & POLLIN) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = connectTo(display[0] == '/' ? std::string(display) : dir + "/" + display);
            if (client >= 0 && server >= 0)
                sessions.push_back(std::make_unique<Session>(client, server, std::atoi(argv[2]), std::atoi(argv[3])));
            else if (client >= 0)
                close(client);
        }
    }
}
