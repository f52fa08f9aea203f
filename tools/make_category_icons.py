#!/usr/bin/env python3
"""Writes data/CategoryIcons.txt: for each icon index of the category icon lists (0 to 692) one
file of the Oxygen icon theme. Each index takes a picture that fits the first picker group that
lists it; indexes in no group and groups the theme has too few fitting pictures for take what is
left. Run again only when the choice should change: stored entries keep their index, not the file.

usage: make_category_icons.py THEME_32x32_FOLDER OUTPUT
"""
import os
import re
import sys

IMAGE_COUNT = 693

def expand(text):
    out = []
    for part in text.split(","):
        part = part.strip()
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out

# The picker's groups, in list order, with the words of the theme's file names that fit each.
GROUPS = [
    ("Accounting", "601-620, 624, 625, 627-636, 638, 640-653, 657, 561, 578, 581, 582, 588",
     ["taxes-finances", "skrooge", "wallet", "office-chart", "skg-chart", "calculator", "kspread", "calligrasheets",
      "kchart", "export-table", "kcalc", "spreadsheet", "x-kmymoney", "gnucash", "kbruch", "formula", "certificate"]),
    ("Office", "40, 43-45, 47, 49, 51-53, 55, 107, 231, 238, 239, 273, 281-286, 549-553, 556, 574, 159, 167, 194, "
     "227, 289, 576, 577, 587, 599, 637, 639, 656",
     ["document-", "office-", "kword", "calligrawords", "printer", "text-editor", "folder-documents", "address-book",
      "mail-message", "edit-copy", "edit-cut", "edit-paste", "journal", "knotes", "kontact", "x-office"]),
    ("Multimedia", "7, 14-16, 18-37, 42, 46, 56-61, 161, 197, 215, 274, 280, 589, 590, 592-595, 597, 600, 658-671, "
     "673-677, 681-686, 690-692",
     ["media-", "audio-", "video-", "camera", "multimedia", "amarok", "kmix", "k3b", "kaffeine", "dragonplayer",
      "speaker", "headphone", "headset", "player", "music", "sound", "microphone", "tv", "kmplayer", "digikam",
      "gwenview", "image-", "folder-image", "folder-picture", "folder-video", "webcam", "tools-rip", "tools-media"]),
    ("Industry", "68-90, 92-94, 152, 185-187, 190, 201-203, 226, 254, 331, 334-343, 557, 579, 580, 621-623, 655, "
     "678-680",
     ["run-build", "configure", "cpu", "drive-harddisk", "network-server", "server", "applications-engineering",
      "qelectrotech", "partitionmanager", "hwinfo", "measure", "transform-", "system-run", "services", "repository",
      "preferences-system-performance", "utilities-system", "modem", "internal", "plugins", "code-"]),
    ("Transportation", "134, 169, 185-189, 207, 220, 221, 295-302, 304, 305, 307, 310, 314-317, 320-330, 332, 333, "
     "331, 303, 318, 319",
     ["go-", "arrow-", "draw-arrow", "transform-move", "network-wireless", "internet-web", "konqueror",
      "preferences-system-windows-move", "go-home", "mail-send", "mail-forward", "download", "upload"]),
    ("Medicine", "67, 70, 83, 136, 137, 139, 141, 143, 145-149, 151, 191, 217, 255, 300, 339, 359, 373, 374, 376, "
     "387, 388, 444, 445, 499-502, 536-541, 144, 591, 598",
     ["accessibility", "security-", "battery", "help-", "emblem-important", "dialog-warning", "data-warning",
      "face-sad", "applications-science", "hint", "task-attention", "preferences-system-power", "chronometer"]),
    ("Activities", "111, 114-116, 119-122, 126, 127, 131, 135, 212, 213, 301, 487-491, 496, 498, 497, 511",
     ["games-", "applications-games", "applications-toys", "ksudoku", "kolf", "input-gaming", "gaming", "picmi",
      "applications-education", "roll", "shuffle", "preferences-activities", "folder-activities"]),
    ("Environment", "193, 207, 209-211, 225, 254, 255, 257, 258, 260, 261, 265-268, 270, 344-351, 516-519, 581, "
     "582, 596",
     ["weather-", "atmosphere", "folder-green", "preferences-desktop-wallpaper", "panorama", "folder-cloud"]),
    ("People", "353-409, 687-689",
     ["user-", "im-user", "face-", "meeting-", "system-users", "contact-new", "list-add-user", "list-remove-user",
      "edit-find-user", "preferences-contact", "office-address-book", "edit-image-face", "folder-image-people",
      "tag-people", "im-", "preferences-desktop-user", "preferences-system-users", "kopete", "telepathy",
      "preferences-desktop-personal", "system-switch-user", "irc-", "meeting", "konversation"]),
    ("Food", "419-422, 424, 425, 427, 429-431, 434-443, 426, 346, 348, 349, 492-495, 154, 155, 171, 423, 428, 672",
     ["face-raspberry", "face-kiss", "cookies", "fill-color", "color-picker", "draw-donut", "draw-circle",
      "draw-ellipse", "draw-halfcircle"]),
    ("Objects", "166, 2, 3, 5, 8-13, 17, 39-41, 54, 55, 62-65, 91, 97-99, 101, 106-110, 133, 138, 153, 156-158, "
     "160, 162-164, 168, 169, 179-184, 192, 195, 198, 200, 205, 206, 216, 218, 219, 222-224, 228, 229, 231, 233, "
     "66, 95, 100, 170, 234, 583-586, 616, 617, 626, 654",
     ["devices/", "folder-", "user-trash", "clock", "kalarm", "ark", "archive", "drive-", "media-floppy", "phone",
      "computer", "input-", "scanner", "pda", "tablet", "object-", "key-enter", "lighttable", "page-"]),
    ("Symbols", "142, 352, 4, 102-105, 242-253, 271, 275-279, 290-294, 448, 450, 452, 558, 559, 562-572, 471-474, "
     "520-525, 410, 411, 414-418",
     ["emblem-", "rating", "vcs-", "draw-star", "draw-cross", "draw-triangle", "dialog-", "data-", "task-",
      "format-", "align-", "distribute-", "list-add", "list-remove", "checkbox", "character", "help-about",
      "process-stop", "edit-delete", "edit-clear", "status/"]),
    ("Tags", "505-510, 512-515, 511, 531-535, 526-530",
     ["tag-", "flag", "bookmark", "mail-tagged", "mail-flag", "emblem-favorite", "favorites", "mail-mark"]),
]

def main():
    theme, output = sys.argv[1], sys.argv[2]
    # Every picture of the theme at this size, as folder/name, in a fixed order.
    names = sorted(f"{folder}/{name[:-4]}" for folder in os.listdir(theme)
                   for name in os.listdir(os.path.join(theme, folder)) if name.endswith(".png")
                   and folder != "animations")
    # Index 0 is what an entry shows before the user picks an icon: a plain folder.
    chosen = [None] * IMAGE_COUNT
    chosen[0], chosen[1] = "places/folder", "places/folder-grey"
    used = {chosen[0], chosen[1]}
    first_group = {}
    for number, (_, indexes, _) in enumerate(GROUPS):
        for index in expand(indexes):
            first_group.setdefault(index, number)

    def take(words):
        for word in words:
            for name in names:
                if name not in used and word in name:
                    used.add(name)
                    return name
        return None

    short = {}
    for index in range(IMAGE_COUNT):
        if index not in first_group:
            continue
        group = GROUPS[first_group[index]]
        name = take(group[2])
        if name is None:
            short[group[0]] = short.get(group[0], 0) + 1
        chosen[index] = name
    # What is left: the file-type pictures last, as they fit no theme.
    rest = [n for n in names if n not in used and not n.startswith("mimetypes/")] + \
           [n for n in names if n not in used and n.startswith("mimetypes/")]
    for index in range(IMAGE_COUNT):
        if chosen[index] is None:
            chosen[index] = rest.pop(0)
    with open(output, "w") as out:
        out.write("# Category icon index, then a picture of the Oxygen icon theme (32x32 folder/name).\n")
        for index, name in enumerate(chosen):
            out.write(f"{index} {name}\n")
    for group, count in short.items():
        print(f"{group}: {count} indexes without a fitting picture", file=sys.stderr)

main()
