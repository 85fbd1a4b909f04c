// The root of the objects that containers, lists and maps may own and free.
#pragma once

class Object {
public:
    Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    virtual ~Object() = default;
};
