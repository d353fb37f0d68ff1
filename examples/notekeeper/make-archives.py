#!/usr/bin/env python3
"""Makes the sample product's archives, as a maker would with a ZIP tool:

    make-archives.py OUT_DIR PROGRAM...

setup.fil: the probe member dummy.tmp first, then notekeeper.ini, the programs, the files of the
product/ folder and a generated help, template, example and dictionary tree of a few hundred
files, and notes/welcome.nkn last. custom.fil: the files of the custom/ folder. Folders get
entries of their own ahead of their files, as "zip -r" writes them; the members are deflated and
carry the attributes of a Windows ZIP tool. The same inputs give the same archives.
"""
import os
import random
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = (2024, 1, 15, 12, 0, 0)
DOS_ARCHIVE = 0x20
DOS_FOLDER = 0x10
# The ask-before-overwrite members of setup.cfg: the first and the last of the product's files.
FIRST = "notekeeper.ini"
LAST = "notes/welcome.nkn"
WORDS = ["note", "keep", "idea", "list", "plan", "meeting", "letter", "travel", "recipe", "draft",
         "remember", "today", "tomorrow", "project", "budget", "office", "garden", "book"]


class ARCHIVE:
    def __init__(self, path):
        self.zip = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
        self.folders = set()

    def add(self, name, data):
        parts = name.split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            folder = "/".join(parts[:depth]) + "/"
            if folder not in self.folders:
                self.folders.add(folder)
                self.write(folder, b"", DOS_FOLDER, zipfile.ZIP_STORED)
        self.write(name, data, DOS_ARCHIVE, zipfile.ZIP_DEFLATED)

    def write(self, name, data, attributes, method):
        info = zipfile.ZipInfo(name, STAMP)
        info.create_system = 0
        info.external_attr = attributes
        info.compress_type = method
        self.zip.writestr(info, data)

    def close(self):
        self.zip.close()


def tree(folder):
    """The files below folder as (member name, content), sorted by name."""
    found = []
    for root, _, files in os.walk(folder):
        for file in files:
            path = os.path.join(root, file)
            name = os.path.relpath(path, folder).replace(os.sep, "/")
            with open(path, "rb") as f:
                found.append((name, f.read()))
    return sorted(found)


def text(rng, words):
    lines = []
    for _ in range(max(1, words // 12)):
        lines.append(" ".join(rng.choice(WORDS) for _ in range(12)))
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def generated(rng):
    files = []
    for chapter in range(1, 13):
        for page in range(1, 16):
            body = text(rng, rng.randint(60, 600)).decode("ascii")
            html = "<html><head><title>Chapter %d, page %d</title></head><body><p>%s</p></body></html>\r\n"
            files.append(("help/chapter%02d/page%02d.html" % (chapter, page),
                          (html % (chapter, page, body)).encode("ascii")))
    for category in ["letters", "lists", "meetings", "projects", "travel", "recipes", "school",
                     "work"]:
        for number in range(1, 11):
            files.append(("templates/%s/%s%02d.nkt" % (category, category, number),
                          text(rng, rng.randint(20, 200))))
    for number in range(1, 31):
        files.append(("notes/examples/example%02d.nkn" % number, text(rng, rng.randint(10, 300))))
    for language in ["de", "en", "es", "fr", "it", "nl"]:
        words = sorted({"".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                                for _ in range(rng.randint(3, 12))) for _ in range(20000)})
        files.append(("dictionaries/%s.dic" % language, ("\r\n".join(words) + "\r\n").encode()))
    return files


def make_setup(path, programs):
    product = dict(tree(os.path.join(HERE, "product")))
    archive = ARCHIVE(path)
    archive.add("dummy.tmp", b"")
    archive.add(FIRST, product.pop(FIRST))
    last = product.pop(LAST)
    for program in programs:
        with open(program, "rb") as f:
            archive.add(os.path.basename(program), f.read())
    for name, data in sorted(product.items()) + generated(random.Random(210)):
        archive.add(name, data)
    archive.add(LAST, last)
    archive.close()


def make_custom(path):
    archive = ARCHIVE(path)
    for name, data in tree(os.path.join(HERE, "custom")):
        archive.add(name, data)
    archive.close()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in (("setup.fil", lambda p: make_setup(p, sys.argv[2:])),
                       ("custom.fil", make_custom)):
        part = os.path.join(out, name + ".part")
        make(part)
        os.replace(part, os.path.join(out, name))


if __name__ == "__main__":
    main()
