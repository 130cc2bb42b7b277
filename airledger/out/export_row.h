// The row of a table being written (an export's CSV or JSON line, a
// foreign import file's row): bytes put at a cursor into room made once a
// field, not checked once a character, and kept from row to row so that a
// row costs no allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace air::ledger {

class RowText {
public:
    void Clear() { size_ = 0; }
    std::string_view View() const { return {bytes_.data(), size_}; }
    bool Empty() const { return size_ == 0; }

    // Room for at most `n` more bytes at the end; Commit takes the bytes
    // written there, up to `end`.
    char* Room(std::size_t n) {
        if (bytes_.size() - size_ < n) bytes_.resize(std::max(2 * bytes_.size(), size_ + n + 256));
        return bytes_.data() + size_;
    }
    void Commit(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.data()); }

    void Put(char c) { *Room(1) = c, ++size_; }
    void Put(std::size_t n, char c) {
        if (n == 0) return;
        std::memset(Room(n), c, n);
        size_ += n;
    }
    void Append(std::string_view text) {
        if (text.empty()) return;
        std::memcpy(Room(text.size()), text.data(), text.size());
        size_ += text.size();
    }

private:
    std::vector<char> bytes_;
    std::size_t size_ = 0;
};

}  // namespace air::ledger
