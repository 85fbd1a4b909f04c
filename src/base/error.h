// The program's exceptions: one base class with a class name and a message. Error reports
// print "ClassName: message".
#pragma once

#include <QString>
#include <exception>
#include <string>

class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), what_(message_.toStdString()) {}
    ~Error() override = default;

    const QString &message() const noexcept { return message_; }
    virtual const char *className() const noexcept { return "Error"; }
    const char *what() const noexcept override { return what_.c_str(); }
    // "ClassName: message", as error reports show it.
    QString report() const { return QString::fromLatin1(className()) + QStringLiteral(": ") + message_; }

    // The system error code (errno) of the failing call this exception reports; 0 when the
    // failure was no system call's.
    int systemError() const noexcept { return systemError_; }
    void setSystemError(int code) noexcept { systemError_ = code; }

private:
    QString message_;
    std::string what_;
    int systemError_ = 0;
};

// The exception with the code of the system call that failed, for a throw that keeps its type:
//   throw withSystemError(ImageFileError(name), errno);
template <typename E>
E withSystemError(E error, int code) noexcept
{
    error.setSystemError(code);
    return error;
}

// Declares an exception class with its fixed message:
//   ORBEL_FIXED_ERROR(ENEEmptyStructureErr, "Empty structure error")
// The class can still be constructed with another message where one is needed.
#define ORBEL_FIXED_ERROR(Name, Text)                                                      \
    class Name : public Error {                                                         \
    public:                                                                                \
        Name() : Error(QStringLiteral(Text)) {}                                         \
        explicit Name(QString message) : Error(std::move(message)) {}                   \
        const char *className() const noexcept override { return #Name; }                  \
    }

// Declares an exception class that takes its message at the throw site.
#define ORBEL_ERROR_CLASS(Name, Base)                                                      \
    class Name : public Base {                                                             \
    public:                                                                                \
        explicit Name(QString message) : Base(std::move(message)) {}                       \
        const char *className() const noexcept override { return #Name; }                  \
    }
