// Method: a bound member function (object + member) that compares equal exactly when
// both the object and the member function are equal, so that a subscriber or handler can be
// found again and removed. A plain function can be bound too (object null).
#pragma once

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

template <typename Signature>
class Method;

template <typename R, typename... Args>
class Method<R(Args...)> {
    using Code = std::array<unsigned char, 2 * sizeof(void *)>;
    using Thunk = R (*)(void *, const Code &, Args...);

public:
    Method() = default;

    // Binds obj->*member.
    template <typename C, typename M>
        requires std::is_member_function_pointer_v<M>
    Method(C *obj, M member) : data_(const_cast<std::remove_const_t<C> *>(obj))
    {
        static_assert(sizeof(M) <= sizeof(Code), "member function pointer too large");
        std::memcpy(code_.data(), &member, sizeof(M));
        thunk_ = [](void *o, const Code &c, Args... args) -> R {
            M m;
            std::memcpy(&m, c.data(), sizeof(M));
            return (static_cast<C *>(o)->*m)(std::forward<Args>(args)...);
        };
    }

    // Binds a plain function.
    explicit Method(R (*function)(Args...))
    {
        std::memcpy(code_.data(), &function, sizeof function);
        thunk_ = [](void *, const Code &c, Args... args) -> R {
            R (*f)(Args...);
            std::memcpy(&f, c.data(), sizeof f);
            return f(std::forward<Args>(args)...);
        };
    }

    bool assigned() const { return thunk_ != nullptr; }
    explicit operator bool() const { return assigned(); }
    void *data() const { return data_; }

    R operator()(Args... args) const { return thunk_(data_, code_, std::forward<Args>(args)...); }

    friend bool operator==(const Method &a, const Method &b)
    {
        return a.data_ == b.data_ && a.code_ == b.code_ && (a.thunk_ == nullptr) == (b.thunk_ == nullptr);
    }

private:
    void *data_ = nullptr;
    Code code_{};
    Thunk thunk_ = nullptr;
};
