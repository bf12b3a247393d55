#pragma once
// A doubly linked list kept in the order of a virtual compare. Any element type with == and <
// works with the default compare; string lists override it (CStdStringList). The list is held,
// not inherited: elements come in only through insert, so nothing can break the order.

#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

template <typename T>
class SortedList {
public:
    using value_type = T;
    using const_iterator = typename std::list<T>::const_iterator;
    using iterator = const_iterator;  // elements are not changed in place: that could break the order
    using size_type = std::size_t;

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
        if (it != items_.end() && (flags_ & kRejectDuplicates) && compare(element, *it) == 0) return false;
        items_.insert(it, element);
        return true;
    }

    // Inserts each element in turn, as insert() does. Into an empty list the elements are
    // sorted at once, with the same outcome: ascending, each before the equal ones inserted
    // earlier, or left out after the first of them when duplicates are rejected.
    template <typename Iterator>
    void insertEach(Iterator first, Iterator last) {
        if (!items_.empty()) {
            for (; first != last; ++first) insert(*first);
            return;
        }
        std::vector<T> items(first, last);
        // Reversed, a stable sort puts later elements ahead of equal earlier ones.
        std::reverse(items.begin(), items.end());
        std::stable_sort(items.begin(), items.end(), [this](const T& a, const T& b) { return compare(a, b) < 0; });
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Of equal elements only the earliest (the last of its run here) is kept.
            if ((flags_ & kRejectDuplicates) && i + 1 < items.size() && compare(items[i], items[i + 1]) == 0) continue;
            items_.push_back(std::move(items[i]));
        }
    }

    bool contains(const T& element) const {
        auto it = findPlace(element);
        return it != items_.end() && compare(element, *it) == 0;
    }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const_iterator cbegin() const { return items_.cbegin(); }
    const_iterator cend() const { return items_.cend(); }
    bool empty() const { return items_.empty(); }
    size_type size() const { return items_.size(); }
    const T& front() const { return items_.front(); }
    const T& back() const { return items_.back(); }
    void clear() { items_.clear(); }
    void pop_front() { items_.pop_front(); }
    const_iterator erase(const_iterator at) { return items_.erase(at); }
    // The elements in order, as a plain list.
    const std::list<T>& items() const { return items_; }

protected:
    std::uint32_t flags_;

private:
    const_iterator findPlace(const T& element) const {
        auto it = items_.cbegin();
        while (it != items_.cend() && compare(element, *it) > 0) ++it;
        return it;
    }

    std::list<T> items_;
};
