#pragma once
// cindrel --idle, put together: which idle source watches this session.
namespace cindrel {

// The watcher for `minutes` without input; its exit status.
int runIdleWatcher(int minutes);

}  // namespace cindrel
