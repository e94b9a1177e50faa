#pragma once

#include <QString>
#include <stdexcept>

// A failure of the file system: the text names the file and gives the system's own reason.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};
