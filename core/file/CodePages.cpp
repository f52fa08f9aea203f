/*
 * Decodes through a fixed 4096-byte buffer, gathering little-endian byte pairs and joining them
 * into code units only at the end, so the result does not depend on the machine's byte order.
 */
#include "CodePages.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

std::optional<std::u16string> DecodeCodePage(std::string_view bytes, const std::string& codePage) {
    // Explicit little-endian output: plain "UTF-16" would prepend a byte-order mark.
    iconv_t converter = iconv_open("UTF-16LE", codePage.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    std::vector<char> buffer(4096);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPointer = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) continue;
        // The buffer is full, not the input bad: iconv has already advanced past what it
        // converted, so the next round resumes there.
        if (errno == E2BIG) continue;
        // An undefined or truncated byte: mark it and go on with the next one.
        out.append("\xFD\xFF", 2);
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    std::u16string text(out.size() / 2, u'\0');
    // Low byte first: the pair FD FF gives 0xFD | 0xFF << 8 = 0xFFFD.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                        static_cast<unsigned char>(out[2 * i + 1]) << 8);
    return text;
}
