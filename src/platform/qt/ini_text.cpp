#include "ini_text.h"

#include <QStringList>
#include <map>

namespace cindrel::qt {

namespace {

bool isHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Section and key names: letters, digits, "_-." as they are, a slash as a
// backslash, anything else %XX or %UXXXX.
void appendName(QByteArray& out, const QString& name) {
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-' || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U";
            out += QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
}

// One text. The reader takes a text that begins with "@" for a typed value
// ("@Invalid()", "@ByteArray(...)"), so such a text is written with a second
// "@" in front, which the reader drops. Control characters are escaped; a
// "\x" escape reads every hex digit after it, so a hex digit right after one
// is escaped too. Quotes keep commas (list separators), "=", ";" and blanks at
// either end.
void appendText(QByteArray& out, QString text) {
    if (text.startsWith('@')) text.prepend('@');
    const qsizetype start = out.size();
    bool quote = false, escapeHexDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == ';' || c == ',' || c == '=') quote = true;
        if (escapeHexDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            case '"':
            case '\\':
                out += '\\';
                out += char(c);
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x" + QByteArray::number(c, 16);
                    escapeHexDigit = true;
                } else if (c < 0x80) {
                    out += char(c);
                } else if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                    out += text.mid(i, 2).toUtf8();
                    ++i;
                } else {
                    out += QString(text[i]).toUtf8();
                }
        }
    }
    if (quote || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendValue(QByteArray& out, const QVariant& value) {
    // A hand-edited "a, b" reads as a list; it is written back as one.
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList items = value.toStringList();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0) out += ", ";
            appendText(out, items[i]);
        }
        return;
    }
    // Anything else a person typed (a "@ByteArray(...)") is kept as its text.
    appendText(out, value.toString());
}

}  // namespace

QByteArray iniText(const QMap<QString, QVariant>& keys) {
    // Section name (as QSettings names it; empty for [General]) to key to value.
    std::map<QString, std::map<QString, QVariant>> sections;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const qsizetype slash = it.key().indexOf('/');
        if (slash < 0) sections[QString()][it.key()] = it.value();
        else sections[it.key().left(slash)][it.key().mid(slash + 1)] = it.value();
    }
    QByteArray out;
    for (const auto& [section, values] : sections) {
        if (!out.isEmpty()) out += '\n';
        out += '[';
        // [General] holds the keys without a section, so a section of that name is escaped.
        if (section.isEmpty()) out += "General";
        else if (section.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) out += "%General";
        else appendName(out, section);
        out += "]\n";
        for (const auto& [key, value] : values) {
            appendName(out, key);
            out += '=';
            appendValue(out, value);
            out += '\n';
        }
    }
    return out;
}

}  // namespace cindrel::qt
