#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <source_location>
#include <stdexcept>
#include <string>

// Ends a test whose widget is missing; GoogleTest catches it and fails that test alone.
class MissingChild : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The object below parent (at any depth) with this name and type. A missing one, say after a
// rename, fails the test at the caller's line with its name and type and ends the test, instead
// of handing back a null pointer that would crash the whole executable. The failure is recorded
// before the throw, so it stands even where the program's own handlers catch the exception.
// Look objects up in the test's own code, not in a callback run by Qt's event loop: no exception
// may pass through Qt.
template <typename T>
T* child(const QObject* parent, const QString& name, std::source_location caller = std::source_location::current())
{
    if (T* found = parent ? parent->findChild<T*>(name) : nullptr)
        return found;
    std::string what = "no " + std::string(T::staticMetaObject.className()) + " named \"" + name.toStdString() + "\"";
    if (!parent) {
        what += " under a null parent";
    } else {
        what += " under " + std::string(parent->metaObject()->className()) + " \"" +
                parent->objectName().toStdString() + "\"";
        if (const QObject* other = parent->findChild<QObject*>(name))
            what += " (the object of that name is a " + std::string(other->metaObject()->className()) + ")";
    }
    ADD_FAILURE_AT(caller.file_name(), int(caller.line())) << what;
    throw MissingChild(what);
}
