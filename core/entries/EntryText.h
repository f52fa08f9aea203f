#pragma once
// A text held in an entry object: empty while the entry is in the store, as nearly all are, for
// the store keeps the characters in its text table and the stored entry only the text's id. Empty,
// it is one null pointer, a quarter of a std::u16string, which a data base of a million
// transactions carries five times each; filled, it holds a string of its own. It reads as a
// const std::u16string& or a std::u16string_view wherever one is asked for.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tavix {

class TEntryText {
public:
    TEntryText() = default;
    explicit TEntryText(std::u16string text) { *this = std::move(text); }
    TEntryText(const TEntryText& other)
        : text_(other.text_ ? std::make_unique<std::u16string>(*other.text_) : nullptr) {}
    TEntryText(TEntryText&&) noexcept = default;
    TEntryText& operator=(const TEntryText& other) {
        if (this != &other) *this = other.Str();
        return *this;
    }
    TEntryText& operator=(TEntryText&&) noexcept = default;
    TEntryText& operator=(std::u16string text) {
        if (text.empty())
            text_.reset();
        else if (text_)
            *text_ = std::move(text);
        else
            text_ = std::make_unique<std::u16string>(std::move(text));
        return *this;
    }
    TEntryText& operator=(std::u16string_view text) { return *this = std::u16string(text); }
    TEntryText& operator=(const char16_t* text) { return *this = std::u16string(text); }

    const std::u16string& Str() const { return text_ ? *text_ : Empty(); }
    operator const std::u16string&() const { return Str(); }
    operator std::u16string_view() const { return Str(); }

    bool empty() const { return !text_ || text_->empty(); }
    size_t size() const { return text_ ? text_->size() : 0; }
    const char16_t* data() const { return Str().data(); }
    const char16_t* c_str() const { return Str().c_str(); }
    void clear() { text_.reset(); }

    friend bool operator==(const TEntryText& text, std::u16string_view other) { return text.Str() == other; }
    // Two texts compare as texts; without this, C++20 finds the one above both ways round.
    friend bool operator==(const TEntryText& text, const TEntryText& other) {
        return text.Str() == other.Str();
    }

private:
    static const std::u16string& Empty() {
        static const std::u16string empty;
        return empty;
    }

    std::unique_ptr<std::u16string> text_;
};

} // namespace tavix
