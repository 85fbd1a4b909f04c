#!/usr/bin/python3
"""Inputs and in-process peer timings for bench/compare.sh.

  compare_peers.py make DIR            writes the workload pictures (.png and .npy) into DIR
  compare_peers.py time PEER WORKLOAD DIR RUNS THREADS
                                       prints the median milliseconds of the operation alone
PEER is pillow or opencv; WORKLOAD w1..w4 (see compare.sh).
"""
import math
import statistics
import sys
import time

import numpy as np

SIZES = {"w1": (6000, 4000), "w2": (1000, 667), "w3": (1732, 1155), "w4": (6000, 4000)}


def make_picture(width, height, seed):
    """A smooth picture with noise (bytes blue, green, red as OpenCV keeps them)."""
    rng = np.random.default_rng(seed)
    x = np.linspace(0, 255, width, dtype=np.float32)[None, :]
    y = np.linspace(0, 255, height, dtype=np.float32)[:, None]
    noise = rng.integers(0, 16, size=(height, width), dtype=np.uint8).astype(np.float32)
    b = (x + 0 * y + noise) % 256
    g = (y + 0 * x + noise) % 256
    r = ((x + y) * 0.5 + 64 * np.sin(x / 17.0) * np.cos(y / 23.0) + noise) % 256
    return np.dstack([b, g, r]).astype(np.uint8)


def make(folder):
    import cv2
    for name in ("w1", "w2", "w3"):  # w4 uses w1's picture
        w, h = SIZES[name]
        pic = make_picture(w, h, seed=len(name) * w + h)
        np.save(f"{folder}/{name}.npy", pic)
        cv2.imwrite(f"{folder}/{name}.png", pic, [cv2.IMWRITE_PNG_COMPRESSION, 1])
        cv2.imwrite(f"{folder}/{name}.bmp", pic)


def bounding_box(w, h, degrees):
    t = math.radians(degrees)
    return (round(h * abs(math.sin(t)) + w * abs(math.cos(t))),
            round(w * abs(math.sin(t)) + h * abs(math.cos(t))))


def opencv_op(workload, pic):
    import cv2
    if workload == "w1":
        return lambda: cv2.resize(pic, (1500, 1000), interpolation=cv2.INTER_LANCZOS4)
    if workload == "w2":
        return lambda: cv2.resize(pic, (3000, 2000), interpolation=cv2.INTER_LANCZOS4)
    if workload == "w4":
        return lambda: cv2.resize(pic, (1600, 1067), interpolation=cv2.INTER_LINEAR)
    h, w = pic.shape[:2]
    bw, bh = bounding_box(w, h, 17.5)
    m = cv2.getRotationMatrix2D(((w - 1) / 2, (h - 1) / 2), -17.5, 1.0)
    m[0, 2] += (bw - w) / 2
    m[1, 2] += (bh - h) / 2
    return lambda: cv2.warpAffine(pic, m, (bw, bh), flags=cv2.INTER_LANCZOS4,
                                  borderMode=cv2.BORDER_CONSTANT, borderValue=(255, 255, 255))


def pillow_op(workload, pic):
    from PIL import Image
    img = Image.fromarray(pic[:, :, ::-1].copy())
    if workload == "w1":
        return lambda: img.resize((1500, 1000), Image.LANCZOS)
    if workload == "w2":
        return lambda: img.resize((3000, 2000), Image.LANCZOS)
    if workload == "w4":
        return lambda: img.resize((1600, 1067), Image.BILINEAR)
    # Pillow's best rotation filter is bicubic.
    return lambda: img.rotate(-17.5, resample=Image.BICUBIC, expand=True, fillcolor=(255, 255, 255))


def time_peer(peer, workload, folder, runs, threads):
    source = "w1" if workload == "w4" else workload
    pic = np.load(f"{folder}/{source}.npy")
    if peer == "opencv":
        import cv2
        cv2.setNumThreads(threads)
        op = opencv_op(workload, pic)
    else:
        op = pillow_op(workload, pic)
    op()  # warm-up: first-touch costs and lazy initialisation are not the operation
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        op()
        times.append((time.perf_counter() - start) * 1000.0)
    print(f"{statistics.median(times):.1f}")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 7 and sys.argv[1] == "time":
        time_peer(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
