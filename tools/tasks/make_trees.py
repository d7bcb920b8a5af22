#!/usr/bin/env python3
"""Writes the five task trees of the pretend drive as Windows-1251 XML files: T1, T2, T3, T3a and T4.

    make_trees.py [OUT_DIR]     OUT_DIR defaults to resources/tasks beside this script's tools folder
"""
import os
import re
import sys

PICTURES_T3 = ["Бабочка.jpg", "Вертолет.jpg", "Весна2.png", "Зима2.gif", "Кузнечик.jpg", "Мониторы.jpg",
               "Лето.jpg", "Осень.jpg", "Сканер.tif", "Трамвай.jpg"]
PICTURES_T3A = ["Бабочка.jpg", "Вертолет.jpg", "Весна2.png", "Зима2.gif", "Кузнечик.jpg", "Лето.jpg",
                "Осень.jpg", "Мониторы.jpg", "Сканер.tif", "Трамвай.jpg"]


def sorted_by_kind(pictures):
    """The drive of the third task: sounds, pictures and texts, the pictures in the order given."""
    return [
        ("Звуки", ["Вертолет.wav", "Времена года (Vivazodizo).mp3"]),
        ("Картинки", pictures),
        ("Тексты", ["Про кузнечика.txt", "Весна.txt"]),
    ]


# A folder is (name, children); a file is its name.
TREES = {
    "T1": ["Бабочка.jpg", "Вертолет.jpg", "Вертолет.wav", "Весна.txt", "Весна2.png",
           "Времена года (Vivazodizo).mp3", "Зима2.gif", "Кузнечик.jpg", "Лето.jpg", "Мониторы.jpg",
           "Осень.jpg", "Про кузнечика.txt", "Сканер.tif", "Трамвай.jpg"],
    "T2": [
        ("Времена года", ["Зима2.gif", "Лето.jpg", "Осень.jpg", "Времена года (Vivazodizo).mp3", "Весна2.png",
                          "Весна.txt"]),
        ("Насекомые", ["Бабочка.jpg", "Кузнечик.jpg", "Про кузнечика.txt"]),
        ("Техника", ["Вертолет.jpg", "Мониторы.jpg", "Трамвай.jpg", "Сканер.tif", "Вертолет.wav"]),
    ],
    "T3": sorted_by_kind(PICTURES_T3),
    "T3a": sorted_by_kind(PICTURES_T3A),
    "T4": [
        ("GIF", ["001.gif"]),
        ("JPG", ["%03d.jpg" % i for i in range(1, 8)]),
        ("MP3", ["001.mp3"]),
        ("PNG", ["001.png"]),
        ("TIF", ["001.tif"]),
        ("TXT", ["001.txt", "002.txt"]),
        ("WAV", ["001.wav"]),
    ],
}


def check_name(name):
    """A Latin letter inside a Russian word looks the same but makes a different file name, so words keep one script."""
    for word in re.findall(r"[^\W\d_]+", name):
        cyrillic = [c for c in word if "\u0400" <= c <= "\u04ff"]
        if cyrillic and len(cyrillic) != len(word):
            raise SystemExit("make_trees.py: mixed letters in %r" % name)
    if any(c in '<>&"' for c in name):
        raise SystemExit("make_trees.py: %r needs escaping" % name)


def lines(children, depth):
    out = []
    for child in children:
        if isinstance(child, tuple):
            name, inner = child
            check_name(name)
            out.append("\t" * depth + '<Folder Name = "%s">' % name)
            out += lines(inner, depth + 1)
            out.append("\t" * depth + "</Folder>")
        else:
            check_name(child)
            out.append("\t" * depth + '<File Name = "%s"/>' % child)
    return out


def document(children):
    text = ['<?xml version="1.0" encoding="Windows-1251"?>', '<Folder Name = "C:">'] + lines(children, 1) + \
        ["</Folder>"]
    return ("\n".join(text) + "\n").encode("cp1251")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "tasks")
    os.makedirs(out_dir, exist_ok=True)
    for name, children in TREES.items():
        with open(os.path.join(out_dir, name + ".xml"), "wb") as f:
            f.write(document(children))


if __name__ == "__main__":
    main()
