#!/usr/bin/python3
"""Reads the GPX benchmark's generated file with two other readers, for comparison with
gpx_bench: gpsbabel (converting to unicsv into /dev/null) and Python's gpxpy (parsing only).

Usage: bench/compare_gpx_readers.py [BUILD_DIR]   (default build/default; run `make build` first)

Runs gpx_bench once to write the sample file, then each reader in a child process, and prints
wall time, MB/s and peak resident memory, also as a multiple of the file size. Uses Debian's
python3 (/usr/bin/python3), which sees the python3-gpxpy package.
"""
import os
import resource
import subprocess
import sys
import tempfile
import time


def measure(command):
    """Wall seconds and peak resident bytes of one child process."""
    start = time.monotonic()
    pid = subprocess.Popen(command, stdout=subprocess.DEVNULL).pid
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.monotonic() - start
    if status != 0:
        sys.exit(f"{command[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss * 1024


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
    with tempfile.TemporaryDirectory() as folder:
        sample = os.path.join(folder, "sample.gpx")
        environment = dict(os.environ, COBBLESTRAND_GPX_SAMPLE=sample)
        subprocess.run([os.path.join(build, "bench", "gpx_bench")], env=environment, check=True)
        size = os.path.getsize(sample)
        readers = {
            "gpsbabel": ["gpsbabel", "-i", "gpx", "-f", sample, "-o", "unicsv", "-F", "/dev/null"],
            "gpxpy": ["/usr/bin/python3", "-c",
                      "import sys, gpxpy; gpxpy.parse(open(sys.argv[1], encoding='utf-8'))", sample],
        }
        print(f"\nfile: {size / 1e6:.1f} MB")
        for name, command in readers.items():
            seconds, peak = measure(command)
            print(f"{name:9} {seconds:8.2f} s {size / 1e6 / seconds:8.1f} MB/s "
                  f"peak {peak / 1e6:8.1f} MB ({peak / size:.2f} x file)")


if __name__ == "__main__":
    main()
