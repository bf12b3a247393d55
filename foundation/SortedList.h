#pragma once
// A doubly linked list kept in the order of a virtual compare. Any element type with == and <
// works with the default compare; string lists override it (CStdStringList).

#include <cstdint>
#include <list>

template <typename T>
class SortedList : public std::list<T> {
public:
    static constexpr std::uint32_t kRejectDuplicates = 0x01;
    // String lists only: compare exactly, with case.
    static constexpr std::uint32_t kMatchCase = 0x10;

    explicit SortedList(std::uint32_t flags) : flags_(flags) {}
    SortedList(const SortedList&) = default;
    SortedList(SortedList&&) = default;
    SortedList& operator=(const SortedList&) = default;
    SortedList& operator=(SortedList&&) = default;
    virtual ~SortedList() = default;

    // Negative when `a` sorts before `b`, 0 for the same element, positive after.
    virtual int compare(const T& a, const T& b) const {
        if (a == b) return 0;
        return a < b ? -1 : 1;
    }

    // Inserts before the first element that does not sort before `element`, so an element
    // goes ahead of the equal ones already held. False when duplicates are rejected and an
    // equal element is held.
    bool insert(const T& element) {
        auto it = findPlace(element);
        if (it != this->end() && (flags_ & kRejectDuplicates) && compare(element, *it) == 0) return false;
        std::list<T>::insert(it, element);
        return true;
    }

    bool contains(const T& element) const {
        auto it = findPlace(element);
        return it != this->end() && compare(element, *it) == 0;
    }

protected:
    std::uint32_t flags_;

private:
    typename std::list<T>::const_iterator findPlace(const T& element) const {
        auto it = this->cbegin();
        while (it != this->cend() && compare(element, *it) > 0) ++it;
        return it;
    }
};
