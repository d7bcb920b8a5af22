#!/usr/bin/env python3
"""Draws the frames of the instruction video (800 x 600, 25 frames a second) in step with its narration.

    instruction.py TIMELINE.tsv TOTAL_SECONDS OUT_DIR

TIMELINE.tsv has one row per narration line: scene, caption, start and end of the spoken line (seconds).
Each scene shows the pretend file manager doing what the line says; its caption stays until the next line begins.
"""
import sys

import svgkit as k
from svgkit import fmt, smooth, lerp

W, H, FPS = 800, 600, 25

# The task screen, drawn a little shorter than the real one so that the caption band below stays free.
WIN_X, WIN_Y, WIN_W, WIN_H = 14, 14, 580, 490
LIST_X, LIST_Y = WIN_X + 6, WIN_Y + 104
LIST_W, LIST_H = WIN_W - 12, WIN_H - 110
CELL_W, CELL_H, COLUMNS = 92, 94, 6
ICON = 48
SIDE_X, SIDE_W, SIDE_H = 640, 120, 58
NOTE_Y, EXAMPLE_Y, DONE_Y = 290, 362, 434
POINTER_REST = (700, 250)

T1_FILES = ["Бабочка.jpg", "Вертолет.jpg", "Вертолет.wav", "Весна.txt", "Весна2.png",
            "Времена года (Vivazodizo).mp3", "Зима2.gif", "Кузнечик.jpg", "Лето.jpg", "Мониторы.jpg",
            "Осень.jpg", "Про кузнечика.txt", "Сканер.tif", "Трамвай.jpg"]


def items(folders, files):
    return [(name, True) for name in folders] + [(name, False) for name in files]


def cell_origin(index):
    col, row = index % COLUMNS, index // COLUMNS
    return LIST_X + 4 + col * CELL_W, LIST_Y + 6 + row * CELL_H


def icon_centre(index):
    x, y = cell_origin(index)
    return x + CELL_W / 2, y + ICON / 2 + 4


def wrap_label(name, width=13):
    words, lines, line = name.split(" "), [], ""
    for w in words:
        while len(w) > width:
            if line:
                lines.append(line)
                line = ""
            lines.append(w[:width])
            w = w[width:]
        candidate = (line + " " + w).strip()
        if len(candidate) <= width:
            line = candidate
        else:
            lines.append(line)
            line = w
    if line:
        lines.append(line)
    if len(lines) > 2:
        lines = [lines[0], lines[1][:width - 1] + "…"]
    return lines


def draw_item(index, name, is_folder, selected=False, highlight=False, opacity=1.0, at=None, label=True,
              edit_text=None):
    x, y = cell_origin(index) if at is None else at
    ix = x + (CELL_W - ICON) / 2
    out = []
    if is_folder:
        out.append(k.folder_icon(ix, y + 4, ICON, highlight=highlight, opacity=opacity))
    else:
        ext = name.rsplit(".", 1)[-1]
        out.append(k.file_icon(ix, y + 4, ICON, ext, selected=selected, opacity=opacity))
    if edit_text is not None:
        out.append(f'<rect x="{fmt(x + 4)}" y="{fmt(y + 57)}" width="{CELL_W - 8}" height="20" fill="#FFFFFF" '
                   f'stroke="{k.OUTLINE_BLUE}" stroke-width="2"/>')
        out.append(k.text(x + 9, y + 72, edit_text + "|", 13, "#000000", anchor="start", weight="normal"))
    elif label:
        for i, line in enumerate(wrap_label(name)):
            fill = "#FFFFFF" if selected else "#000000"
            if selected:
                out.append(f'<rect x="{fmt(x + 6)}" y="{fmt(y + 59 + i * 15)}" width="{CELL_W - 12}" height="15" '
                           f'fill="#3A6EA5" opacity="{fmt(opacity)}"/>')
            out.append(k.text(x + CELL_W / 2, y + 71 + i * 15, line, 12.5, fill, weight="normal",
                              extra=f'opacity="{fmt(opacity)}"'))
    return "".join(out)


def window(path, listing, selected=(), highlight=None, hidden=(), menu_hover=None, edit=None):
    """The pretend file manager with its menu bar, tool bar, address field and the icons of `listing`."""
    out = [f'<rect x="{WIN_X}" y="{WIN_Y}" width="{WIN_W}" height="{WIN_H}" rx="8" fill="#F4F8FC" '
           f'stroke="{k.OUTLINE_BLUE}" stroke-width="2"/>']
    for label, x in (("Файл", WIN_X + 10), ("Правка", WIN_X + 62)):
        if menu_hover == label:
            out.append(f'<rect x="{x - 4}" y="{WIN_Y + 5}" width="{len(label) * 10 + 8}" height="22" rx="4" '
                       f'fill="#BFD6EE"/>')
        out.append(k.text(x, WIN_Y + 22, label, 16, "#000000", anchor="start", weight="normal"))
    bx = WIN_X + 4
    for label, w in (("Вверх", 62), ("Папки", 62), ("Удалить", 80), ("Вырезать", 86), ("Копировать", 100),
                     ("Вставить", 88)):
        out.append(k.button(bx, WIN_Y + 32, w, 34, label, size=14))
        bx += w + 4
    out.append(f'<rect x="{WIN_X + 4}" y="{WIN_Y + 72}" width="{WIN_W - 8}" height="26" rx="3" fill="#FFFFFF" '
               f'stroke="#8FA9C4" stroke-width="1.5"/>')
    out.append(k.text(WIN_X + 12, WIN_Y + 91, path, 15, "#000000", anchor="start", weight="normal"))
    out.append(f'<rect x="{LIST_X}" y="{LIST_Y}" width="{LIST_W}" height="{LIST_H}" fill="#FFFFFF" '
               f'stroke="#8FA9C4" stroke-width="1.5"/>')
    for i, (name, is_folder) in enumerate(listing):
        if name in hidden:
            continue
        out.append(draw_item(i, name, is_folder, selected=name in selected, highlight=(name == highlight),
                             edit_text=edit[1] if edit and edit[0] == name else None))
    return "".join(out)


def side_buttons(done_state="normal"):
    out = []
    for y, lines, state in ((NOTE_Y, ["Показать", "задание"], "normal"), (EXAMPLE_Y, ["Пример"], "normal"),
                            (DONE_Y, ["Готово"], done_state)):
        gid = {"normal": "btnN", "hover": "btnH", "pressed": "btnP"}[state]
        d = 1 if state == "pressed" else 0
        out.append(f'<rect x="{SIDE_X}" y="{y}" width="{SIDE_W}" height="{SIDE_H}" rx="10" fill="url(#{gid})" '
                   f'stroke="{k.OUTLINE_BLUE}" stroke-width="2"/>')
        top = y + SIDE_H / 2 - (len(lines) - 1) * 9 + 6
        for i, line in enumerate(lines):
            out.append(k.text(SIDE_X + SIDE_W / 2 + d, top + i * 19 + d, line, 17))
    return "".join(out)


def caption(s, progress):
    """The caption box, with a thin bar along its bottom that fills up as the instruction goes on.

    The bar also changes every frame, so the Theora encoder never emits a frame as an empty "same as before"
    packet, which the muxer would drop: the player counts one packet per frame.
    """
    return ('<rect x="16" y="520" width="768" height="70" rx="14" fill="#FFFFFF" opacity="0.94" '
            f'stroke="{k.OUTLINE_BLUE}" stroke-width="2"/>' + k.text(400, 562, s, 34)
            + '<rect x="40" y="578" width="720" height="5" rx="2.5" fill="#DCE9F5"/>'
            f'<rect x="40" y="578" width="{fmt(2 + 718 * progress)}" height="5" rx="2.5" fill="{k.OUTLINE_BLUE}"/>')


def screen_background():
    return f'<rect width="{W}" height="{H}" fill="url(#screenBg)"/>'


class Path:
    """The pointer's way through a scene: a list of (time, x, y, pressed) key points, eased between them."""

    def __init__(self, start):
        self.points = [(0.0, start[0], start[1], False)]

    def move(self, t0, t1, to, pressed=False):
        last = self.points[-1]
        if t0 > last[0]:
            self.points.append((t0, last[1], last[2], last[3]))
        self.points.append((t1, to[0], to[1], pressed))
        return self

    def at(self, t):
        pts = self.points
        if t <= pts[0][0]:
            return pts[0][1], pts[0][2], pts[0][3]
        for (ta, xa, ya, pa), (tb, xb, yb, pb) in zip(pts, pts[1:]):
            if t <= tb:
                u = smooth((t - ta) / (tb - ta)) if tb > ta else 1.0
                return lerp(xa, xb, u), lerp(ya, yb, u), pb if t >= tb else (pa and pb)
        return pts[-1][1], pts[-1][2], pts[-1][3]


def drag_plan(listing, moves, start, t_begin, dur):
    """Plans drags of files onto folders spread over [t_begin, dur): reach, press, drag, drop, for each move."""
    path = Path(start)
    events = []
    slot = (dur - t_begin) / max(1, len(moves))
    t = t_begin
    index = {name: i for i, (name, _) in enumerate(listing)}
    for file_name, folder_name in moves:
        span = min(slot, 4.2)
        reach, drag = 0.30 * span, 0.40 * span
        fx, fy = icon_centre(index[file_name])
        gx, gy = icon_centre(index[folder_name])
        path.move(t, t + reach, (fx + 4, fy + 6))
        path.move(t + reach + 0.15, t + reach + 0.2, (fx + 4, fy + 6), pressed=True)
        path.move(t + reach + 0.25, t + reach + 0.25 + drag, (gx + 4, gy + 6), pressed=True)
        drop = t + reach + 0.25 + drag + 0.15
        path.move(drop, drop + 0.05, (gx + 4, gy + 6), pressed=False)
        events.append((file_name, folder_name, t + reach + 0.2, drop, (fx + 4, fy + 6)))
        t += slot
    return path, events


def drag_frame(t, listing, path, events, address="C:"):
    """The window while the planned drags happen; a dropped file leaves the list, its folder lights up once."""
    x, y, pressed = path.at(t)
    hidden, selected, highlight, floating = set(), set(), None, ""
    for file_name, folder_name, t_press, t_drop, grab in events:
        if t >= t_drop:
            hidden.add(file_name)
            if t < t_drop + 0.6:
                highlight = folder_name
        elif t >= t_press:
            selected.add(file_name)
            hidden.add(file_name)
            i = [n for n, _ in listing].index(file_name)
            cx, cy = cell_origin(i)
            floating = draw_item(i, file_name, False, selected=True, opacity=0.6, label=True,
                                 at=(cx + x - grab[0], cy + y - grab[1]))
            gi = [n for n, _ in listing].index(folder_name)
            gx, gy = icon_centre(gi)
            if abs(x - gx) < 40 and abs(y - gy) < 40:
                highlight = folder_name
    ghost = ""
    for file_name, _, t_press, t_drop, _ in events:
        if t_press <= t < t_drop:
            i = [n for n, _ in listing].index(file_name)
            ghost = draw_item(i, file_name, False, selected=True, opacity=0.35)
    return (window(address, listing, selected=selected, highlight=highlight, hidden=hidden) + ghost + floating
            + side_buttons() + k.pointer(x, y, pressed))


# --- scenes: each is a function (t, duration) -> SVG body, t from 0 at the start of its narration line ---

def scene_intro(t, dur):
    listing = items([], T1_FILES)
    target = icon_centre(listing.index(("Лето.jpg", False)))
    path = Path(POINTER_REST).move(0.8, 2.4, (target[0] + 4, target[1] + 6))
    path.move(2.6, 2.7, (target[0] + 4, target[1] + 6), pressed=True).move(2.8, 2.85, (target[0] + 4, target[1] + 6))
    x, y, pressed = path.at(t)
    selected = {"Лето.jpg"} if t >= 2.7 else set()
    return window("C:", listing, selected=selected) + side_buttons() + k.pointer(x, y, pressed)


def scene_tasks(t, dur):
    listing = items([], T1_FILES)
    out = [window("C:", listing), side_buttons(),
           f'<rect width="{W}" height="{H}" fill="#EAF3FB" opacity="{fmt(0.75 * smooth(t / 0.4))}"/>']
    for i in range(3):
        appear = smooth((t - 0.15 - 0.45 * i) / 0.5)
        if appear <= 0:
            continue
        x, y = 70 + i * 230, 150 + 40 * (1 - appear)
        out.append(f'<g opacity="{fmt(appear)}"><rect x="{x}" y="{fmt(y)}" width="200" height="220" rx="18" '
                   f'fill="#FFFFFF" stroke="{k.OUTLINE_BLUE}" stroke-width="3"/>'
                   + k.text(x + 100, y + 48, f"Задание {i + 1}", 28))
        if i == 0:
            out.append(k.folder_icon(x + 24, y + 80, 64) + k.folder_icon(x + 112, y + 80, 64))
        elif i == 1:
            out.append(k.file_icon(x + 14, y + 76, 60, "JPG") + k.file_icon(x + 70, y + 76, 60, "MP3")
                       + k.file_icon(x + 126, y + 76, 60, "TXT"))
        else:
            out.append(k.file_icon(x + 40, y + 76, 60, "JPG") + k.text(x + 140, y + 122, "001", 30, k.GREEN))
        out.append(k.text(x + 100, y + 190, ["по смыслу", "по типу", "по порядку"][i], 22, k.DARK_BLUE,
                          weight="normal") + '</g>')
    return "".join(out)


def scene_task1(t, dur):
    listing = items(["Времена года", "Насекомые", "Техника"], T1_FILES)
    path, events = drag_plan(listing, [("Лето.jpg", "Времена года"), ("Бабочка.jpg", "Насекомые"),
                                       ("Трамвай.jpg", "Техника")], POINTER_REST, 0.5, dur)
    return drag_frame(t, listing, path, events)


def scene_task2(t, dur):
    listing = items(["Звуки", "Картинки", "Тексты"], T1_FILES)
    path, events = drag_plan(listing, [("Вертолет.wav", "Звуки"), ("Весна.txt", "Тексты"),
                                       ("Зима2.gif", "Картинки")], POINTER_REST, 0.5, dur)
    return drag_frame(t, listing, path, events)


JPG_FILES = ["Бабочка.jpg", "Вертолет.jpg", "Кузнечик.jpg", "Лето.jpg", "Мониторы.jpg", "Осень.jpg", "Трамвай.jpg"]


def scene_task3(t, dur):
    root = items(["GIF", "JPG", "MP3", "PNG", "TIF", "TXT", "WAV"], [])
    jpg_index = 1
    jx, jy = icon_centre(jpg_index)
    open_at = min(3.0, dur * 0.3)
    path = Path(POINTER_REST).move(0.5, open_at - 0.6, (jx + 4, jy + 6))
    path.move(open_at - 0.4, open_at - 0.35, (jx + 4, jy + 6), pressed=True)
    path.move(open_at - 0.3, open_at - 0.25, (jx + 4, jy + 6))
    path.move(open_at - 0.2, open_at - 0.15, (jx + 4, jy + 6), pressed=True)
    path.move(open_at - 0.1, open_at - 0.05, (jx + 4, jy + 6))
    if t < open_at:
        x, y, pressed = path.at(t)
        sel = {"JPG"} if t > open_at - 0.35 else set()
        return window("C:", root, highlight="JPG" if sel else None) + side_buttons() + k.pointer(x, y, pressed)
    # Inside JPG: the files get their numbers one after another, typed into the rename field.
    names = list(JPG_FILES)
    rest = dur - open_at
    per = rest / 3.0
    edit = None
    u = t - open_at
    for i in range(3):
        start = i * per
        if u >= start + per * 0.9:
            names[i] = f"{i + 1:03d}.jpg"
        elif u >= start + per * 0.15:
            typed = f"{i + 1:03d}.jpg"
            n = int(len(typed) * clamp01((u - start - per * 0.15) / (per * 0.6)))
            edit = (names[i], typed[:n])
    listing = items([], names)
    target = icon_centre(min(2, int(u / per)))
    x, y = lerp(jx + 4, target[0] + 30, smooth(u / 0.8)), lerp(jy + 6, target[1] + 30, smooth(u / 0.8))
    selected = {edit[0]} if edit else set()
    return (window("C:\\JPG", listing, selected=selected, edit=edit) + side_buttons()
            + k.pointer(x, y, False))


def clamp01(v):
    return max(0.0, min(1.0, v))


def menu_top(y, count):
    """Where a menu of `count` items opened at y begins: one near the bottom opens upwards, as real ones do."""
    return min(y, LIST_Y + LIST_H - (30 * count + 8) - 4)


def menu_box(x, y, entries, hover):
    h = 30 * len(entries) + 8
    w = 250
    y = menu_top(y, len(entries))
    out = [f'<rect x="{x + 4}" y="{y + 4}" width="{w}" height="{h}" rx="6" fill="#000000" opacity="0.15"/>',
           f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="#FFFFFF" stroke="{k.OUTLINE_BLUE}" '
           f'stroke-width="2"/>']
    for i, (label, enabled) in enumerate(entries):
        ey = y + 4 + i * 30
        if i == hover:
            out.append(f'<rect x="{x + 4}" y="{ey}" width="{w - 8}" height="30" rx="4" fill="#FFE2A0"/>')
        out.append(k.text(x + 16, ey + 21, label, 16, "#000000" if enabled else "#A0A8B0", anchor="start",
                          weight="normal"))
    return "".join(out)


def scene_menus(t, dur):
    listing = items(["Времена года", "Насекомые", "Техника"], T1_FILES)
    half = dur * 0.55
    leto = icon_centre(listing.index(("Лето.jpg", False)))
    osen = icon_centre(listing.index(("Осень.jpg", False)))
    edit_label = (WIN_X + 80, WIN_Y + 17)
    cut_item = (WIN_X + 130, WIN_Y + 30 + 4 + 15)
    path = Path(POINTER_REST).move(0.3, 1.3, (leto[0] + 4, leto[1] + 6))
    path.move(1.4, 1.45, (leto[0] + 4, leto[1] + 6), pressed=True).move(1.5, 1.55, (leto[0] + 4, leto[1] + 6))
    path.move(1.7, 2.6, edit_label).move(2.7, 2.75, edit_label, pressed=True).move(2.8, 2.85, edit_label)
    path.move(3.0, 3.6, cut_item)
    osen_p = (osen[0] + 4, osen[1] + 6)
    path.move(half, half + 1.0, osen_p).move(half + 1.1, half + 1.15, osen_p, pressed=True)
    path.move(half + 1.2, half + 1.25, osen_p)
    ctx_top = menu_top(osen_p[1], 6)
    ctx_hover = (osen_p[0] + 60, ctx_top + 20)
    path.move(half + 1.8, half + 2.4, ctx_hover)
    x, y, pressed = path.at(t)
    out = []
    if t < half:
        selected = {"Лето.jpg"} if t >= 1.45 else set()
        out.append(window("C:", listing, selected=selected, menu_hover="Правка" if 2.4 <= t else None))
        out.append(side_buttons())
        if t >= 2.75:
            out.append(menu_box(WIN_X + 58, WIN_Y + 30,
                                [("Вырезать (Ctrl X)", True), ("Копировать (Ctrl C)", True),
                                 ("Вставить (Ctrl V)", True), ("Выделить все (Ctrl A)", True)],
                                0 if t >= 3.5 else None))
    else:
        selected = {"Осень.jpg"} if t >= half + 1.15 else set()
        out.append(window("C:", listing, selected=selected))
        out.append(side_buttons())
        if t >= half + 1.25:
            out.append(menu_box(osen_p[0], osen_p[1],
                                [("Вырезать", True), ("Копировать", True), ("Вставить", False),
                                 ("Удалить", True), ("Переименовать", True), ("Создать Папку", False)],
                                0 if t >= half + 2.3 else None))
    out.append(k.pointer(x, y, pressed))
    return "".join(out)


def keys_overlay(first, second, pressed):
    return (f'<rect x="150" y="190" width="300" height="130" rx="18" fill="#FFFFFF" opacity="0.93" '
            f'stroke="{k.OUTLINE_BLUE}" stroke-width="2.5"/>'
            + k.key_cap(175, 215, 120, 72, first, pressed=pressed)
            + k.text(315, 262, "+", 36)
            + k.key_cap(335, 215, 90, 72, second, pressed=pressed))


def scene_keys(t, dur):
    listing = items(["Времена года", "Насекомые", "Техника"], T1_FILES)
    third = dur / 3.0
    if t < 2 * third:
        osen = icon_centre(listing.index(("Осень.jpg", False)))
        folder = icon_centre(0)
        path = Path(POINTER_REST).move(0.2, 1.0, (osen[0] + 4, osen[1] + 6))
        path.move(1.1, 1.15, (osen[0] + 4, osen[1] + 6), pressed=True).move(1.2, 1.25, (osen[0] + 4, osen[1] + 6))
        path.move(third, third + 0.8, (folder[0] + 4, folder[1] + 6))
        x, y, pressed = path.at(t)
        cut = t >= 1.25 + 0.9
        pasted = t >= third + 1.0 + 0.9
        hidden = {"Осень.jpg"} if pasted else set()
        out = [window("C:" if t < third + 0.9 else "C:\\Времена года",
                      listing if t < third + 0.9 else items([], ["Зима2.gif", "Лето.jpg"] + (["Осень.jpg"] if pasted else [])),
                      selected={"Осень.jpg"} if 1.15 <= t < third + 0.9 else set(),
                      hidden=set() if t >= third + 0.9 else hidden), side_buttons()]
        if 1.25 <= t < third + 0.9:
            out.append(keys_overlay("Ctrl", "X", pressed=1.25 + 0.5 <= t < 1.25 + 1.1 or cut and t < 1.25 + 1.1))
        elif t >= third + 0.9:
            out.append(keys_overlay("Ctrl", "V", pressed=third + 1.3 <= t < third + 1.9))
        if t < third + 0.9:
            out.append(k.pointer(x, y, pressed))
        return "".join(out)
    path, events = drag_plan(listing, [("Кузнечик.jpg", "Насекомые")], POINTER_REST, 0.0, third)
    return drag_frame(t - 2 * third, listing, path, events)


def scene_done(t, dur):
    listing = items(["Времена года", "Насекомые", "Техника"], [])
    target = (SIDE_X + SIDE_W / 2, DONE_Y + SIDE_H / 2)
    path = Path(POINTER_REST).move(0.6, 2.0, target)
    press = 2.6
    path.move(press, press + 0.05, target, pressed=True).move(press + 0.35, press + 0.4, target)
    x, y, pressed = path.at(t)
    state = "pressed" if press <= t < press + 0.4 else ("hover" if t >= 1.8 else "normal")
    out = [window("C:", listing), side_buttons(state)]
    if t >= press + 0.5:
        grow = k.ease_out_back((t - press - 0.5) / 0.6)
        out.append(f'<g transform="translate(304 270) scale({fmt(max(0.01, grow))})">'
                   f'<circle r="70" fill="#EAF7EA" stroke="{k.GREEN}" stroke-width="9"/>'
                   f'<path d="M-32,2 l22,24 l42,-48" fill="none" stroke="{k.GREEN}" stroke-width="14" '
                   f'stroke-linecap="round" stroke-linejoin="round"/></g>')
    out.append(k.pointer(x, y, pressed))
    return "".join(out)


def big_keys(t, dur, keys):
    out = [window("C:", items(["Времена года", "Насекомые", "Техника"], [])), side_buttons(),
           f'<rect width="{W}" height="{H}" fill="#EAF3FB" opacity="0.8"/>']
    n = len(keys)
    span = dur / n
    for i, (cap, note) in enumerate(keys):
        w = 170 if len(cap) > 2 else 150
        x = W / 2 - (n * 220) / 2 + i * 220 + (220 - w) / 2
        appear = smooth((t - i * span * 0.6) / 0.4)
        pressed = i * span + span * 0.35 <= t < i * span + span * 0.35 + 0.5
        out.append(f'<g opacity="{fmt(max(0.0, appear))}">' + k.key_cap(x, 170, w, 120, cap, pressed=pressed,
                                                                         size=52)
                   + k.text(x + w / 2, 350, note, 30) + '</g>')
    return "".join(out)


def scene_hotkeys(t, dur):
    return big_keys(t, dur, [("Esc", "пропустить"), ("F1", "повторить")])


def scene_exit(t, dur):
    return big_keys(t, dur, [("F12", "выход")])


SCENES = {
    "intro": scene_intro, "tasks": scene_tasks, "task1": scene_task1, "task2": scene_task2,
    "task3": scene_task3, "menus": scene_menus, "keys": scene_keys, "done": scene_done,
    "hotkeys": scene_hotkeys, "exit": scene_exit,
}


def main():
    timeline_path, total, out_dir = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    rows = []
    with open(timeline_path, encoding="utf-8") as f:
        for line in f:
            scene, cap, start_end = line.rstrip("\n").split("\t")
            start, end = (float(v) for v in start_end.split())
            rows.append((scene, cap, start, end))
    frames = []
    count = int(round(total * FPS))
    for n in range(count):
        t = n / FPS
        # A line's pictures begin with its words (the first from the very start) and last until the next begins.
        i = max([0] + [j for j, r in enumerate(rows) if r[2] <= t])
        scene, cap, start, _ = rows[i]
        begin = 0.0 if i == 0 else start
        until = rows[i + 1][2] if i + 1 < len(rows) else total
        local = t - begin
        body = screen_background() + SCENES[scene](local, until - begin) + caption(cap, n / max(1, count - 1))
        frames.append(k.document(W, H, body))
    drawn = k.render_frames(frames, out_dir)
    print(f"instruction video: {count} frames, {drawn} distinct")


if __name__ == "__main__":
    main()
