#!/usr/bin/env python3
"""Runs the benchmarks of bench/ from a release build and prints a table: figure, anchor, ratio, goal, met.

Usage: bench.py BUILD_DIR [--command TEXT]   (DISPLAY must name a display; tools/bench.sh starts a virtual one)
Every figure and its anchor are measured in this run, on this machine. The goals come first, each beside its
anchor; the other figures follow.
"""

import json
import os
import platform
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
VIDEO = ROOT / "resources" / "video" / "117.ogv"
PRAISE_VIDEO = ROOT / "resources" / "video" / "bravo_video.ogv"


def run(args, env=None, check=True):
    full = dict(os.environ, **(env or {}))
    result = subprocess.run(args, env=full, capture_output=True, text=True)
    if check and result.returncode != 0:
        sys.exit(f"bench: {' '.join(map(str, args))} failed ({result.returncode}):\n{result.stderr}")
    return result.stdout


def first_frame_ms(args, env, runs=7):
    """Median time from just before the process is started to the first frame it reports presented."""
    times = []
    for _ in range(runs):
        start = time.monotonic_ns()
        out = run(args, env)
        times.append((int(out.split()[-1]) - start) / 1e6)
    return statistics.median(times)


def share_of_core(args, env, runs):
    """Processor time as a share of one core (percent) over several fresh processes: the median and the range."""
    shares = sorted(float(run(args, env).split()[0]) for _ in range(runs))
    return statistics.median(shares), shares[0], shares[-1]


def paired_shares(program, anchor, env, runs):
    """The program and its anchor run in turn, so that both see the same load of a shared host."""
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(share_of_core(program, env, 1)[0])
        theirs.append(share_of_core(anchor, env, 1)[0])
    spread = lambda v: (statistics.median(v), min(v), max(v))
    return spread(ours), spread(theirs)


def google_benchmarks(build, pattern, repetitions=3, env=None):
    """The median of a few repetitions of each benchmark: the host is shared and single runs scatter."""
    out = run([build / "dorvelin_bench", f"--benchmark_filter={pattern}", "--benchmark_format=json",
               f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"],
              dict({"SDL_RENDER_VSYNC": "0"}, **(env or {})))
    benchmarks = json.loads(out)["benchmarks"]
    medians = {b["run_name"]: b for b in benchmarks if b.get("aggregate_name") == "median"}
    # A benchmark that stopped with an error reports no aggregates; its own entry says why.
    for b in benchmarks:
        medians.setdefault(b.get("run_name", b["name"]), b)
    return medians


def ffmpeg_frame_ms(convert, runs=3):
    """ffmpeg decoding 117.ogv on one thread, with or without converting every frame to BGRA: its processor
    time (user and system) per frame, the median of a few runs, as the program's side is."""
    args = ["ffmpeg", "-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-i", str(VIDEO),
            "-filter_threads", "1", "-filter_complex_threads", "1"]
    if convert:
        args += ["-pix_fmt", "bgra"]
    times = []
    for _ in range(runs):
        out = subprocess.run(args + ["-f", "null", "-"], capture_output=True, text=True).stderr
        bench = out.split("bench: utime=")[1]
        utime = float(bench.split("s")[0])
        stime = float(bench.split("stime=")[1].split("s")[0])
        frames = int(out.rsplit("frame=", 1)[1].split()[0])
        times.append(1e3 * (utime + stime) / frames)
    return statistics.median(times)


def main():
    build = Path(sys.argv[1]).resolve()
    rows = []   # (figure, value, anchor, ratio, goal, met)

    def ratio_row(name, value, anchor, limit, unit):
        ratio = value / anchor if anchor else float("inf")
        rows.append((name, f"{value:.3f} {unit}", f"{anchor:.3f} {unit}", f"{ratio:.2f}x", f"<= {limit}x",
                     "met" if ratio <= limit else "MISSED"))

    goals = []   # the figures the program is held to, printed first

    audio = {"SDL_AUDIODRIVER": "dummy"}
    # Peak resident memory on this display: the exercise to task 1 against a bare SDL window and renderer.
    # The program picks its renderer for the display (SDL's software one where OpenGL would draw on the
    # processor too); the anchors are given the same renderer, presented the same way.
    peak, renderer = run([build / "dorvelin_probe", "road"], audio).split()
    peak = float(peak)
    same = {"SDL_RENDER_DRIVER": renderer}
    if renderer == "software":
        same["SDL_FRAMEBUFFER_ACCELERATION"] = "0"
    anchor_peak = float(run([build / "dorvelin_sdl_anchor", "memory"], same))

    # Idle load, 10 s each, every process fresh, with an audio device open as a user has one.
    anchor_idle = float(run([build / "dorvelin_sdl_anchor", "idle", "10"], same))
    # What a caret blink may cost: a bare SDL program presenting a kept frame twice a second.
    anchor_blink = float(run([build / "dorvelin_sdl_anchor", "blink", "10"], same))
    start_idle = float(run([build / "dorvelin_probe", "idle", "start", "10"], audio))
    task_idle = float(run([build / "dorvelin_probe", "idle", "task", "10"], audio))
    ratio = start_idle / anchor_blink if anchor_blink > 0 else float("inf")
    goals.append(("idle, still start screen (caret blinking), audio open", f"{start_idle:.3f} %",
                  f"{anchor_blink:.3f} % (bare SDL presenting every 500 ms)", f"{ratio:.2f}x", "<= 2x",
                  "met" if ratio <= 2 else "MISSED"))
    goals.append(("idle, still task screen, audio open", f"{task_idle:.3f} %",
                  f"{anchor_idle:.3f} % (bare SDL waiting for events)", f"{task_idle - anchor_idle:+.3f} pp",
                  "<= 0.15 %", "met" if task_idle <= 0.15 else "MISSED"))

    goals.append((f"peak resident memory on the display, start to task 1 ({renderer} renderer)", f"{peak:.1f} MB",
                  f"{anchor_peak:.1f} MB (bare SDL window)", f"{peak - anchor_peak:+.1f} MB", "<= 120 MB",
                  "met" if peak <= 120 else "MISSED"))
    # The same road with the accelerated renderer forced, as on a display whose OpenGL draws on the card.
    gl = {"SDL_RENDER_DRIVER": "opengl"}
    gl_peak = float(run([build / "dorvelin_probe", "road"], dict(audio, **gl)).split()[0])
    gl_anchor = float(run([build / "dorvelin_sdl_anchor", "memory"], gl))
    rows.append(("peak resident memory, start to task 1, opengl renderer forced", f"{gl_peak:.1f} MB",
                 f"{gl_anchor:.1f} MB (bare SDL window, opengl)", f"{gl_peak - gl_anchor:+.1f} MB", "", ""))

    # Playback: processor time while the instruction video plays on the screen, against a bare SDL player on
    # the same kind of window (full screen at the desktop's size, 800 x 600 logical, scaled linearly) that
    # decodes the same file with libtheora, has SDL convert each frame into a streaming texture and draws it;
    # beside it the same player writing prepared pictures, which decodes nothing. Both renderers are named,
    # the software one presenting without OpenGL as the program does when it chooses it.
    software = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}
    for label, env, limit in (("software renderer", software, 1.5), ("opengl", gl, 1.3)):
        env = dict(audio, **env)
        (ours, low, high), (bare, bare_low, bare_high) = paired_shares(
            [build / "dorvelin_probe", "play", "video", "10"],
            [build / "dorvelin_sdl_anchor", "play-video", "10", VIDEO, "800", "600"], env, 3)
        floor = share_of_core([build / "dorvelin_sdl_anchor", "play", "10", "25", "800", "600", "800", "600"], env, 3)
        ratio = ours / bare
        goals.append((f"CPU while the instruction video plays, {label}", f"{ours:.2f} % ({low:.2f}-{high:.2f})",
                      f"{bare:.2f} % ({bare_low:.2f}-{bare_high:.2f}) bare SDL player decoding 117",
                      f"{ratio:.2f}x", f"<= {limit}x", "met" if ratio <= limit else "MISSED"))
        rows.append((f"  bare SDL player, prepared pictures (no decoding), {label}",
                     f"{floor[0]:.2f} % ({floor[1]:.2f}-{floor[2]:.2f})", "", f"ours/it {ours / floor[0]:.2f}x",
                     "", ""))
    # The praise over the first task screen: a 320 x 240 animation at 12 frames a second drawn into
    # 320 x 200 over the kept frame, and its voice; the bare player draws the same animation so, silent.
    for label, env in (("software renderer", software), ("opengl", gl)):
        env = dict(audio, **env)
        (ours, low, high), (bare, bare_low, bare_high) = paired_shares(
            [build / "dorvelin_probe", "play", "praise", "2.5"],
            [build / "dorvelin_sdl_anchor", "play-video", "2.5", PRAISE_VIDEO, "320", "200"], env, 5)
        rows.append((f"CPU while a praise plays (its voice too), {label}", f"{ours:.2f} % ({low:.2f}-{high:.2f})",
                     f"{bare:.2f} % ({bare_low:.2f}-{bare_high:.2f}) bare SDL player, 320x200, silent",
                     f"{ours / bare:.2f}x", "", ""))

    # Start-up to the first presented frame, against a bare SDL program showing its first frame on the same
    # kind of window: full screen at the desktop's size, 800 x 600 logical.
    hook = {"DORVELIN_EXIT_AFTER_FIRST_FRAME": "1"}
    desktop = [build / "dorvelin_sdl_anchor", "desktop-first-frame"]
    for label, driver in (("software renderer", "software"), ("accelerated (opengl)", "opengl")):
        env = {"SDL_RENDER_DRIVER": driver}
        program = first_frame_ms([build / "dorvelin"], dict(env, **hook))
        anchor = first_frame_ms(desktop, env)
        ratio_row(f"start-up to first frame, {label}, against a bare full-screen window", program, anchor, 1.5,
                  "ms")
    # Left to choose, the program first asks aside which OpenGL renderer the display gives.
    program = first_frame_ms([build / "dorvelin"], hook)
    anchor = first_frame_ms(desktop, same)
    ratio = program / anchor
    goals.append((f"start-up to first frame, renderer chosen by the program ({renderer})", f"{program:.1f} ms",
                  f"{anchor:.1f} ms (bare SDL, full-screen desktop window)", f"{ratio:.2f}x", "<= 1.5x",
                  "met" if ratio <= 1.5 else "MISSED"))

    # Frame cost of the whole task screen.
    # The accelerated figures are OpenGL's, whichever renderer the program would choose on this display.
    frames = google_benchmarks(build, "TaskScreenFrame", env={"SDL_RENDER_DRIVER": "opengl"})
    for arg, label, limit in (("0", "software device", 1.5), ("1", "accelerated (opengl)", 1.2)):
        program = frames.get(f"BM_TaskScreenFrame/accelerated:{arg}/real_time", {})
        anchor = frames.get(f"BM_TaskScreenFrameAnchor/accelerated:{arg}/real_time", {})
        if "error_occurred" in program or "error_occurred" in anchor or not program or not anchor:
            rows.append((f"frame, {label}", "not measured", "", "", f"<= {limit}x",
                         program.get("error_message", "")))
            continue
        # Each side counts the draws it made in its last frame.
        quads, anchor_quads = int(program["quads"]), int(anchor["quads"])
        value, base = program["real_time"] / 1e3, anchor["real_time"] / 1e3
        ratio = value / base
        row = (f"task screen frame, {label}, {quads} quads", f"{value:.3f} ms",
               f"{base:.3f} ms ({anchor_quads} quads)", f"{ratio:.2f}x", f"<= {limit}x",
               "met" if ratio <= limit and quads == anchor_quads else "MISSED")
        (goals if arg == "1" else rows).append(row)

    # Video, like for like: decoding every frame of 117 and converting it to BGRA pixels (ours also uploads
    # them into the frame texture), processor time per frame on one thread, against ffmpeg doing the same.
    video = google_benchmarks(build, "VideoEveryFrame|YCbCr")
    every = next(b for n, b in video.items() if n.startswith("BM_VideoEveryFrame"))
    per_frame = every["cpu_time"] / every["frames"]   # cpu_time is in ms per pass over the whole video
    ffmpeg_bgra = ffmpeg_frame_ms(convert=True)
    ratio = per_frame / ffmpeg_bgra
    goals.append(("video 117, decode and convert to BGRA, per frame (CPU)", f"{per_frame:.3f} ms",
                  f"{ffmpeg_bgra:.3f} ms (ffmpeg, one thread, to BGRA)", f"{ratio:.2f}x", "<= 1.0x",
                  "met" if ratio <= 1.0 else "MISSED"))
    conversion = video["BM_YCbCrToBgrx800x600"]["cpu_time"] / 1e3
    ffmpeg_decode = ffmpeg_frame_ms(convert=False)
    rows.append(("video 117, decode only, per frame (CPU): ours less the conversion",
                 f"{per_frame - conversion:.3f} ms", f"{ffmpeg_decode:.3f} ms (ffmpeg, one thread, decode only)",
                 f"{(per_frame - conversion) / ffmpeg_decode:.2f}x", "", ""))
    rows.append(("  of which colour conversion of 800x608 (CPU)", f"{conversion:.3f} ms",
                 f"{ffmpeg_bgra - ffmpeg_decode:.3f} ms (ffmpeg's conversion)", "", "", ""))
    rows.append(("video 117, per frame against the 40 ms a frame may take", f"{per_frame:.3f} ms", "40 ms",
                 f"{per_frame / 40:.3f}x", "far below", "met" if per_frame < 4 else "MISSED"))

    # Text: the start screen built cold (from nothing) and warm (again in a running exercise).
    text = google_benchmarks(build, "StartScreen")
    cold = next(b for n, b in text.items() if n.startswith("BM_StartScreenCold"))["real_time"]
    warm = text["BM_StartScreenWarm"]["real_time"]
    rows.append(("start screen built and drawn, cold (engine start too)", f"{cold:.2f} ms", "", "", "", ""))
    rows.append(("start screen built and drawn, warm", f"{warm:.2f} ms", "", f"cold/warm {cold / warm:.1f}x", "",
                 ""))

    # Workbook: a pupil's save into a school year of runs, the figure a lab lives with; and, once, an earlier
    # version's workbook taken in (each of its runs becomes a run file of its own, flushed) as its sheets grow.
    books = google_benchmarks(build, "Workbook|SchoolYear")
    year = books["BM_SchoolYearSave/iterations:20/real_time"]["real_time"]
    rows.append(("a pupil's save into a school year of 10 000 runs", f"{year:.1f} ms", "", "", "<= 1000 ms",
                 "met" if year <= 1000 else "MISSED"))
    times = [books[f"BM_WorkbookOpenAddSave/{n}/real_time"]["real_time"] for n in (10, 100, 1000)]
    for n, t in zip((10, 100, 1000), times):
        rows.append((f"earlier version's workbook of {n} sheets taken in, a run added, saved (once)", f"{t:.2f} ms",
                     "", "", "", ""))
    growth = [times[1] / times[0], times[2] / times[1]]
    rows.append(("  growth per tenfold sheets (10->100, 100->1000)", f"{growth[0]:.1f}x, {growth[1]:.1f}x", "",
                 "", "", ""))

    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    print(f"machine: {os.cpu_count()} cores, {cpu}, {platform.platform()}")
    command = sys.argv[sys.argv.index("--command") + 1] if "--command" in sys.argv else "./tools/bench.sh"
    print(f"date: {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}; command: {command}; "
          f"display {os.environ.get('DISPLAY', '?')}")
    header = ("figure", "value", "anchor", "ratio", "goal", "")
    widths = [max(len(str(r[i])) for r in goals + rows + [header]) for i in range(6)]
    line = lambda r: " | ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(header))
    for r in goals:
        print(line(r))
    print("-" * len(line(header)))
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main()
