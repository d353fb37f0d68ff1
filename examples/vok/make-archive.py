#!/usr/bin/env python3
"""Makes the terminal product's setup.fil, as a maker would with a ZIP tool:

    make-archive.py OUT_FILE VOK_EXE

The program, a readme and a first script in the folder Script. The same inputs give the same
archive.
"""
import sys
import zipfile

STAMP = (2024, 1, 15, 12, 0, 0)
DOS_ARCHIVE = 0x20
DOS_FOLDER = 0x10


def member(archive, name, data, attributes, method):
    info = zipfile.ZipInfo(name, STAMP)
    info.create_system = 0
    info.external_attr = attributes
    info.compress_type = method
    archive.writestr(info, data)


def main():
    out, program = sys.argv[1], sys.argv[2]
    with open(program, "rb") as f:
        exe = f.read()
    with zipfile.ZipFile(out, "w") as archive:
        member(archive, "vok.exe", exe, DOS_ARCHIVE, zipfile.ZIP_DEFLATED)
        member(archive, "readme.txt", b"VOK 6.00\r\n\r\nThe terminal program.\r\n", DOS_ARCHIVE,
               zipfile.ZIP_DEFLATED)
        member(archive, "Script/", b"", DOS_FOLDER, zipfile.ZIP_STORED)
        member(archive, "Script/logon.vks", b"connect host\r\nlogon user\r\n", DOS_ARCHIVE,
               zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main()
