/*
 * Provides the icon groups offered for categories and the file name belonging to an icon index.
 * The fixed groups sit in a table with their members written as compact text, which IconGroupsFor
 * expands into index lists on each call. A further group for custom icons is added when the image
 * list is long enough to hold them.
 */
#include "IconGroups.h"

#include <string_view>

namespace {

struct FixedGroup {
    std::uint32_t nameId;
    const char16_t* name;
    std::int32_t shownIcon;
    const char* indexes; // "a-b" stands for every index from a to b, rising
};

// An icon may belong to several groups, as 581 does, and the written order is the order of the
// result. Adjacent literals join into one text, so a piece must end in its comma, or in the dash
// of a range that the next piece completes.
constexpr FixedGroup kGroups[] = {
    {500, u"Accounting", 173, "601-620,624,625,627-636,638,640-653,657,561,578,581,582,588"},
    {501, u"Office", 281,
     "40,43-45,47,49,51-53,55,107,231,238,239,273,281-286,549-553,556,574,159,167,194,227,289,576,577,587,"
     "599,637,"
     "639,656"},
    {502, u"Multimedia", 16,
     "7,14-16,18-37,42,46,56-61,161,197,215,274,280,589,590,592-595,597,600,658-671,673-677,681-686,690-692"},
    {503, u"Industry", 338,
     "68-90,92-94,152,185-187,190,201-203,226,254,331,334-343,557,579,580,621-623,655,678-680"},
    {504, u"Transportation", 328,
     "134,169,185-189,207,220,221,295-302,304,305,307,310,314-317,320-330,332,333,331,303,318,319"},
    {505, u"Medicine", 151,
     "67,70,83,136,137,139,141,143,145-149,151,191,217,255,300,339,359,373,374,376,387,388,444,445,499-502,"
     "536-541,"
     "144,591,598"},
    {506, u"Activities", 122, "111,114-116,119-122,126,127,131,135,212,213,301,487-491,496,498,497,511"},
    {507, u"Environment", 209,
     "193,207,209-211,225,254,255,257,258,260,261,265-268,270,344-351,516-519,581,582,596"},
    {508, u"People", 401, "353-409,687-689"},
    {509, u"Food", 420,
     "419-422,424,425,427,429-431,434-443,426,346,348,349,492-495,154,155,171,423,428,672"},
    {510, u"Objects", 166,
     "166,2,3,5,8-13,17,39-41,54,55,62-65,91,97-99,101,106-110,133,138,153,156-158,160,162-164,168,169,179-"
     "184,192,"
     "195,198,200,205,206,216,218,219,222-224,228,229,231,233,66,95,100,170,234,583-586,616,617,626,654"},
    {511, u"Symbols", 450,
     "142,352,4,102-105,242-253,271,275-279,290-294,448,450,452,558,559,562-572,471-474,520-525,410,411,414-"
     "418"},
    {512, u"Tags", 508, "505-510,512-515,511,531-535,526-530"},
};

constexpr int kFirstCustomIcon = 1001;

// Reads the text in one pass: 5-7,9 stores 5 as first at the dash, emits 5, 6 and 7 at the comma,
// and 9 at the end.
std::vector<std::int32_t> Expand(std::string_view text) {
    std::vector<std::int32_t> out;
    std::int32_t first = 0;
    std::int32_t number = 0;
    bool range = false;
    auto finish = [&] {
        // A range written falling, such as 7-5, would add nothing.
        for (std::int32_t index = range ? first : number; index <= number; ++index)
            out.push_back(index);
        number = 0;
        range = false;
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
        } else if (c == '-') {
            first = number;
            number = 0;
            range = true;
        } else if (c == ',') {
            finish();
        }
    }
    // The last item has no comma after it and is emitted here. For the same reason a trailing
    // comma would add a stray index 0.
    finish();
    return out;
}

} // namespace

std::vector<IconGroup> IconGroupsFor(int imageCount) {
    std::vector<IconGroup> groups;
    for (const FixedGroup& fixed : kGroups)
        groups.push_back({fixed.nameId, fixed.name, fixed.shownIcon, Expand(fixed.indexes)});
    // The 693 category icons alone give no custom group; with 1003 images it holds 1001 and 1002.
    if (imageCount > 1000) {
        IconGroup custom{513, u"Custom", kFirstCustomIcon, {}};
        for (int index = kFirstCustomIcon; index < imageCount; ++index)
            custom.indexes.push_back(index);
        groups.push_back(std::move(custom));
    }
    return groups;
}

// The number has no leading zeros, so index 7 is 7.png; LoadCategoryIcons looks for exactly this
// name.
std::string CategoryIconFileName(int index) {
    return std::to_string(index) + ".png";
}
