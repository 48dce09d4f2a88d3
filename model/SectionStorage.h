#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace velkor {

// Storage of the section tree. A network read from a file takes its sections, their fitting entries and
// their continuation lists as pieces of a few large blocks shared with the networks read beside it,
// instead of several heap blocks per section; a section or list made in the program has its own heap
// block as before. A block is released when the last piece in it is. Both kinds mix freely in one tree.

// Hands out the pieces for the networks of one file being read. Pieces outlive the pool: each holds its
// block until it is released.
class SectionPool final {
public:
    SectionPool();
    // A pool for the networks of a file of `storedBytes` bytes. For a large file the memory of the blocks
    // that the ones kept from the last read do not cover is made ready by helper threads a little ahead
    // of the reader, so that the reader does not wait on the system for every fresh page; they never
    // run further ahead than the reader's needs show.
    explicit SectionPool(std::size_t storedBytes);
    SectionPool(const SectionPool&) = delete;
    SectionPool& operator=(const SectionPool&) = delete;
    ~SectionPool();

    // A piece of `size` bytes aligned for any section data, or nullptr when the piece is too large to
    // share a block (the caller then takes its own heap block).
    void* allocate(std::size_t size) {
        size = (size + kPieceAlignment - 1) & ~(kPieceAlignment - 1);
        if (!m_block || m_used + size > kBlockSize || size > kLargestPiece)
            return allocateInNewBlock(size);
        ++*reinterpret_cast<std::size_t*>(m_block); // the pieces held in the block
        void* piece = m_block + m_used;
        m_used += size;
        return piece;
    }
    // Gives back a piece that allocate returned.
    static void release(void* piece) noexcept;

    // Blocks are aligned to their size, so a piece finds its block from its own address. A block starts
    // with the number of pieces in it that are still held.
    static constexpr std::size_t kBlockSize = 1024 * 1024;

    // The blocks the process holds (in use or kept for the next read).
    static std::size_t blocksHeld() noexcept;

private:
    struct Ahead;
    static constexpr std::size_t kBlockHeader = 16;
    static constexpr std::size_t kPieceAlignment = 8;
    // A larger piece takes its own heap block, so that one long list cannot strand much of a block.
    static constexpr std::size_t kLargestPiece = 4096;

    void* allocateInNewBlock(std::size_t size);
    void mapAhead();

    char* m_block = nullptr;
    std::size_t m_used = 0;
    std::size_t m_storedBytes = 0;  // the size of the file, until its blocks are mapped
    std::unique_ptr<Ahead> m_ahead; // blocks made ready ahead of the reader; none for a small file
};

struct SectionRecord;
struct SectionDeleter;
// An owned section.
using SectionPtr = std::unique_ptr<SectionRecord, SectionDeleter>;
// A section in a shared block of `pool`, every field zero (defined with SectionRecord).
inline SectionPtr newPooledSection(SectionPool& pool);

// Whether a section lives in a shared block. A copy or move of a record's contents never carries it:
// the memory belongs to the record, not to its values.
class SectionStorage final {
public:
    SectionStorage() = default;
    SectionStorage(const SectionStorage&) noexcept {}
    SectionStorage& operator=(const SectionStorage&) noexcept { return *this; }

    bool pooled() const { return m_pooled; }

private:
    friend inline SectionPtr newPooledSection(SectionPool& pool);
    bool m_pooled = false;
};

// Releases a section however it was made: `std::make_unique<SectionRecord>()` or a shared block.
struct SectionDeleter {
    constexpr SectionDeleter() noexcept = default;
    constexpr SectionDeleter(std::default_delete<SectionRecord>) noexcept {}
    void operator()(SectionRecord* section) const noexcept;
};

// An ordered list that owns its elements, with the operations of std::vector the program uses. Its
// elements lie in one block: its own heap block, or a piece of a shared block (reserveFrom).
template <typename T> class CompactList final {
    static_assert(alignof(T) <= 8, "pieces of a shared block are aligned to 8 bytes");
    static_assert(std::is_nothrow_move_constructible_v<T>);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    CompactList() noexcept = default;
    CompactList(std::initializer_list<T> values) requires std::is_copy_constructible_v<T> {
        assignCopies(values.begin(), values.size());
    }
    CompactList(const std::vector<T>& values) requires std::is_copy_constructible_v<T> {
        assignCopies(values.data(), values.size());
    }
    CompactList(std::vector<T>&& values) {
        reserve(values.size());
        for (T& value : values)
            emplace_back(std::move(value));
    }
    CompactList(const CompactList& other) requires std::is_copy_constructible_v<T> {
        assignCopies(other.data(), other.size());
    }
    CompactList(CompactList&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    CompactList& operator=(const CompactList& other) requires std::is_copy_constructible_v<T> {
        if (this != &other)
            CompactList(other).swap(*this);
        return *this;
    }
    CompactList& operator=(CompactList&& other) noexcept {
        CompactList(std::move(other)).swap(*this);
        return *this;
    }
    ~CompactList() {
        clear();
        freeBlock();
    }

    operator std::vector<T>() const requires std::is_copy_constructible_v<T> {
        return std::vector<T>(begin(), end());
    }

    void swap(CompactList& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    iterator begin() noexcept { return m_data; }
    iterator end() noexcept { return m_data + m_size; }
    const_iterator begin() const noexcept { return m_data; }
    const_iterator end() const noexcept { return m_data + m_size; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    size_type size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    size_type capacity() const noexcept { return m_capacity & ~kPooled; }
    static constexpr size_type max_size() noexcept { return kPooled - 1; }
    T* data() noexcept { return m_data; }
    const T* data() const noexcept { return m_data; }

    T& operator[](size_type i) { return m_data[i]; }
    const T& operator[](size_type i) const { return m_data[i]; }
    T& at(size_type i) { return i < m_size ? m_data[i] : throwOutOfRange(); }
    const T& at(size_type i) const { return i < m_size ? m_data[i] : throwOutOfRange(); }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    void reserve(size_type n) {
        if (n > capacity())
            moveTo(n, nullptr);
    }
    // Makes room for `n` elements in a piece of `pool` (or a heap block when the piece would be large).
    // Only for a list that has no block yet.
    void reserveFrom(SectionPool& pool, size_type n) {
        if (n == 0 || m_data)
            return reserve(n);
        if (n > max_size())
            throw std::length_error("CompactList");
        if (void* piece = pool.allocate(n * sizeof(T))) {
            m_data = static_cast<T*>(piece);
            m_capacity = static_cast<std::uint32_t>(n) | kPooled;
        } else {
            reserve(n);
        }
    }

    // Appends `n` elements copied byte for byte from `bytes` (a stored image of them).
    void appendImages(const void* bytes, size_type n) requires std::is_trivially_copyable_v<T> {
        reserve(size() + n);
        std::memcpy(static_cast<void*>(m_data + m_size), bytes, n * sizeof(T));
        m_size += static_cast<std::uint32_t>(n);
    }

    template <typename... Args> T& emplace_back(Args&&... args) {
        if (m_size == capacity()) {
            // The new element is made before the old ones move, so it may be built from one of them.
            moveTo(grownCapacity(), [&](T* slot) { ::new (slot) T(std::forward<Args>(args)...); });
        } else {
            ::new (m_data + m_size) T(std::forward<Args>(args)...);
        }
        return m_data[m_size++];
    }
    void push_back(const T& value) requires std::is_copy_constructible_v<T> { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back() { m_data[--m_size].~T(); }

    iterator insert(const_iterator pos, T value) {
        const size_type at = static_cast<size_type>(pos - begin());
        emplace_back(std::move(value));
        std::rotate(begin() + at, end() - 1, end());
        return begin() + at;
    }
    template <std::input_iterator It> iterator insert(const_iterator pos, It first, It last) {
        const size_type at = static_cast<size_type>(pos - begin());
        const size_type before = size();
        for (; first != last; ++first)
            emplace_back(*first);
        std::rotate(begin() + at, begin() + before, end());
        return begin() + at;
    }
    template <typename... Args> iterator emplace(const_iterator pos, Args&&... args) {
        return insert(pos, T(std::forward<Args>(args)...));
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        T* from = begin() + (first - begin());
        T* to = begin() + (last - begin());
        if (from != to) {
            T* kept = std::move(to, end(), from);
            while (end() != kept)
                pop_back();
        }
        return from;
    }
    void clear() noexcept {
        std::destroy(begin(), end());
        m_size = 0;
    }
    void resize(size_type n) requires std::is_default_constructible_v<T> {
        reserve(n);
        while (m_size < n)
            emplace_back();
        while (m_size > n)
            pop_back();
    }
    void resize(size_type n, const T& value) requires std::is_copy_constructible_v<T> {
        reserve(n);
        while (m_size < n)
            emplace_back(value);
        while (m_size > n)
            pop_back();
    }
    void shrink_to_fit() {
        if (m_size < capacity())
            moveTo(m_size, nullptr);
    }

    friend bool operator==(const CompactList& a, const CompactList& b) requires std::equality_comparable<T> {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr std::uint32_t kPooled = 0x80000000u; // in m_capacity: the block is a shared piece

    [[noreturn]] static T& throwOutOfRange() { throw std::out_of_range("CompactList::at"); }

    size_type grownCapacity() const {
        if (m_size >= max_size())
            throw std::length_error("CompactList");
        return std::min<size_type>(max_size(), std::max<size_type>(2, 2 * m_size));
    }

    template <typename Source> void assignCopies(const Source* values, size_type n) {
        reserve(n);
        for (size_type i = 0; i < n; ++i)
            emplace_back(values[i]);
    }

    // Moves the elements into a new heap block of `n` places; `makeNew` (when given) first builds one
    // more element at the end of the new block.
    template <typename Make> void moveTo(size_type n, Make makeNew) {
        if (n > max_size())
            throw std::length_error("CompactList");
        T* block = n ? static_cast<T*>(::operator new(n * sizeof(T))) : nullptr;
        if constexpr (!std::is_same_v<Make, std::nullptr_t>) {
            try {
                makeNew(block + m_size);
            } catch (...) {
                ::operator delete(block);
                throw;
            }
        }
        std::uninitialized_move(begin(), end(), block);
        std::destroy(begin(), end());
        freeBlock();
        m_data = block;
        m_capacity = static_cast<std::uint32_t>(n);
    }
    void freeBlock() noexcept {
        if (!m_data)
            return;
        if (m_capacity & kPooled)
            SectionPool::release(m_data);
        else
            ::operator delete(m_data);
        m_data = nullptr;
        m_capacity = 0;
    }

    T* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};

} // namespace velkor
