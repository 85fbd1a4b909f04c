// The typed string maps: a key is the string's UTF-16 code units, little-endian, 2 bytes each.
#include "base/hashmap.h"

#include <QByteArray>
#include <QtEndian>

namespace {

// The key bytes of text; on a little-endian machine the string's own storage.
class KeyBytes {
public:
    // On a little-endian machine data_ points into text itself, so text must outlive this object
    // and stay unchanged meanwhile.
    explicit KeyBytes(const QString &text)
    {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            data_ = text.utf16();
        } else {
            copy_.resize(text.size() * 2);
            qToLittleEndian<char16_t>(text.utf16(), text.size(), copy_.data());
            data_ = copy_.constData();
        }
        // Counted in bytes, not characters: "abc" gives 6.
        length_ = static_cast<int>(text.size() * 2);
    }
    const void *data() const { return data_; }
    int length() const { return length_; }

private:
    const void *data_;
    int length_;
    QByteArray copy_;
};

// Reverses KeyBytes: 6 bytes become 3 code units. The bytes are converted as untyped memory, so
// data need not be aligned for char16_t.
QString keyText(const void *data, int length)
{
    const int units = length / 2;
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(data, units, text.data());
    return text;
}

// A position has a meaning only in the map its iterator walks, so the typed accessors check this
// before they use one.
void checkOwner(const TNEGenericHash *map, const TNEGenericIterator &iterator)
{
    if (iterator.Owner() != map)
        throw ENEInvalidIteratorErr();
}

} // namespace

void TNEMap_StringToInteger::Put(const QString &key, int value)
{
    const KeyBytes bytes(key);
    // The number itself travels in the pointer slot and nothing is allocated. Widening through
    // intptr_t keeps the sign, so -1 comes back as -1 when narrowed.
    TNEGenericHash::Put(bytes.data(), bytes.length(), reinterpret_cast<void *>(static_cast<intptr_t>(value)));
}

int TNEMap_StringToInteger::Get(const QString &key) const
{
    const KeyBytes bytes(key);
    // A null item reads as 0, so the result alone does not tell it from a stored 0.
    return static_cast<int>(reinterpret_cast<intptr_t>(TNEGenericHash::Get(bytes.data(), bytes.length())));
}

QString TNEMap_StringToInteger::KeyAt(const TNEGenericIterator &iterator) const
{
    checkOwner(this, iterator);
    int length = 0;
    const void *data = KeyAt(iterator.Position(), length);
    return data != nullptr ? keyText(data, length) : QString();
}

int TNEMap_StringToInteger::ValueAt(const TNEGenericIterator &iterator) const
{
    checkOwner(this, iterator);
    return static_cast<int>(reinterpret_cast<intptr_t>(ValueAt(iterator.Position())));
}

void TNEMap_StringToObject::Put(const QString &key, Object *obj)
{
    const KeyBytes bytes(key);
    TNEGenericHash::Put(bytes.data(), bytes.length(), obj);
}

Object *TNEMap_StringToObject::Get(const QString &key) const
{
    const KeyBytes bytes(key);
    // Put converted an Object pointer to void *, so casting back to exactly that type is valid; a
    // more derived type would have to be cast from Object.
    return static_cast<Object *>(TNEGenericHash::Get(bytes.data(), bytes.length()));
}

QString TNEMap_StringToObject::KeyAt(const TNEGenericIterator &iterator) const
{
    checkOwner(this, iterator);
    int length = 0;
    const void *data = KeyAt(iterator.Position(), length);
    return data != nullptr ? keyText(data, length) : QString();
}

Object *TNEMap_StringToObject::ValueAt(const TNEGenericIterator &iterator) const
{
    checkOwner(this, iterator);
    return static_cast<Object *>(ValueAt(iterator.Position()));
}
