/*
 * Picks the importer for a statement by going from strong evidence to weak. The path overload
 * reads at most kFileKindHead bytes, lower-cases the extension and hands both to the overload that
 * works on bytes. That one tests the data-base signature first, then turns the head into
 * characters, sorts out control characters, and looks for OFX and QIF marks before it falls back
 * on the extension and the chosen kind. Nothing is kept between calls.
 */
#include "StatementFileKind.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "CoreDB.h"
#include "StatementRecord.h"
#include "StatementText.h"

namespace ExportUtils {

namespace {

char Upper(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char>(c - u'a' + 'A');
    return c < 0x80 ? static_cast<char>(c) : '?';
}

// Control characters that no statement holds: every one below a blank but tab, line ends and
// form feed, and the end-of-file mark of old text files.
bool IsBinaryCharacter(char16_t c) {
    return c < u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f' && c != 0x1A;
}

} // namespace

StatementFileKind StatementFileKindOf(std::string_view head, std::string_view extension,
                                      StatementFileKind chosen) {
    if (tavix::TCoreDB::HasFileSignature(head.data(), head.size())) return StatementFileKind::DataBase;
    if (extension == "lgd") return StatementFileKind::DataBase;

    std::u16string text;
    // The detection runs on the head alone, whatever encoding the user set. UTF-16 has to be
    // decoded before the control-character test, as its zero bytes would otherwise make plain text
    // look binary.
    const int32_t encoding = DetectStatementEncoding(head, kEncodingAuto);
    if (encoding == kEncodingUtf16Le || encoding == kEncodingUtf16Be) {
        // A head cut inside a pair leaves half a character: it is dropped.
        (void)DecodeStatement(head.substr(0, head.size() & ~std::size_t{1}), encoding, "", text);
    } else {
        if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
        text.reserve(head.size());
        for (const char c : head)
            text.push_back(static_cast<unsigned char>(c)); // enough to see tags and control bytes
    }
    if (std::any_of(text.begin(), text.end(), IsBinaryCharacter)) return StatementFileKind::Binary;

    std::string upper;
    upper.reserve(text.size());
    for (const char16_t c : text)
        upper.push_back(Upper(c));
    // A QIF header counts only as the first thing after blanks, while the OFX element may stand
    // anywhere in the head, so a prolog before it does no harm.
    std::string_view rest = upper;
    while (!rest.empty() &&
           (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
        rest.remove_prefix(1);
    if (rest.starts_with("OFXHEADER") || upper.find("<OFX>") != std::string::npos ||
        upper.find("<?OFX") != std::string::npos)
        return StatementFileKind::Ofx;
    for (const std::string_view header : {"!TYPE:", "!ACCOUNT", "!OPTION", "!CLEAR"})
        if (rest.starts_with(header)) return StatementFileKind::Qif;

    if (extension == "qif") return StatementFileKind::Qif;
    if (extension == "ofx" || extension == "qfx") return StatementFileKind::Ofx;
    if (extension == "csv") return StatementFileKind::Csv;
    if (extension == "txt") return StatementFileKind::Text;
    if (chosen == StatementFileKind::DataBase || chosen == StatementFileKind::Binary)
        return StatementFileKind::Text;
    return chosen;
}

StatementFileKind StatementFileKindOf(const std::filesystem::path& file, StatementFileKind chosen) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    std::string head(kFileKindHead, '\0');
    std::ifstream in(file, std::ios::binary);
    if (in) {
        // A file shorter than the head ends the read early and sets the fail state, yet gcount
        // still tells how many bytes came. Without the resize the zeros left behind them would
        // count as binary characters.
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        head.clear();
    }
    return StatementFileKindOf(head, extension, chosen);
}

} // namespace ExportUtils
