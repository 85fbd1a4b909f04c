// The root of the objects that containers, lists and maps may own and free.
#pragma once

class TNEObject {
public:
    TNEObject() = default;
    TNEObject(const TNEObject &) = delete;
    TNEObject &operator=(const TNEObject &) = delete;
    virtual ~TNEObject() = default;
};
