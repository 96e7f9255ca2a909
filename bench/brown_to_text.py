#!/usr/bin/env python3
"""Writes the 500 texts of the tagged Brown corpus package as plain .txt files.

Usage: brown_to_text.py BROWN_FOLDER OUT_FOLDER

Each line of a Brown text is one tagged sentence ("word/tag ..."); a blank line ends a
paragraph. The plain text has the words without their tags, `` and '' as a straight double
quote, the sentences of a paragraph on one line and a blank line between paragraphs. Words are
joined as in the loopback test server's reading of the same files.
"""

import os
import re
import sys

CLOSING = {",", ".", ";", ":", "?", "!", ")", "]", "''"}
OPENING = {"``", "`", "(", "["}
TEXT_NAME = re.compile(r"^c[a-r]\d\d$")


def plain_sentence(tagged, where):
    words = []
    for token in tagged.split():
        slash = token.rfind("/")
        if slash <= 0 or slash == len(token) - 1:
            raise ValueError(f"{where}: token {token!r} has no tag")
        words.append(token[:slash])
    out = []
    glue = True  # no blank before the next word
    in_single_quote = False  # opening and closing single quotes are written alike
    for i, word in enumerate(words):
        opening = word in OPENING
        closing = word in CLOSING
        if word == "'":
            word_follows = i + 1 < len(words) and words[i + 1] not in CLOSING and words[i + 1] != "'"
            opening = not in_single_quote and word_follows
            closing = not opening
            in_single_quote = opening
        if not glue and not closing:
            out.append(" ")
        if word in ("``", "''"):
            out.append('"')
        elif word == "`":
            out.append("'")
        else:
            out.append(word)
        glue = opening
    return "".join(out)


def convert(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    paragraphs = [[]]
    for number, line in enumerate(lines, 1):
        sentence = plain_sentence(line, f"{path}, line {number}")
        if sentence:
            paragraphs[-1].append(sentence)
        elif paragraphs[-1]:
            paragraphs.append([])
    return "\n\n".join(" ".join(p) for p in paragraphs if p) + "\n"


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    source, target = argv[1], argv[2]
    names = sorted(n for n in os.listdir(source) if TEXT_NAME.match(n))
    if len(names) != 500:
        print(f"brown_to_text: expected 500 Brown texts in {source}, found {len(names)}", file=sys.stderr)
        return 1
    os.makedirs(target, exist_ok=True)
    for name in names:
        text = convert(os.path.join(source, name))
        # Written beside the target and renamed, so an interrupted run leaves no half file.
        final = os.path.join(target, name + ".txt")
        with open(final + ".part", "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(final + ".part", final)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
