#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace bookloom {

// Text between the windows and the engine: what the user types or picks becomes bytes in the
// system's locale encoding, so a file name written into a page names the file on disk.
inline std::string to_local(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

inline QString from_local(std::string_view bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace bookloom
