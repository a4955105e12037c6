#!/usr/bin/python3
"""import_file then get_track_data of a 1,000,000-point GPX file through cobblestrand-host, and
how long a command on another track waits meanwhile.

Usage: bench/command_host_bench.py [BUILD_DIR]   (default build/default; run `make build` first)

Writes the GPX benchmark's sample file (about 300 MB, with heart rate, cadence, power and
temperature), starts the command host, imports a small track, then sends the big import and,
right behind it, get_track_data of the small track. Prints the time of each reply and the rate at
which the big track's point list arrives.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

SMALL_GPX = """<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>
<trkpt lat="46.0" lon="14.0"><time>2024-05-01T10:00:00Z</time></trkpt>
<trkpt lat="46.1" lon="14.0"><time>2024-05-01T10:01:00Z</time></trkpt>
</trkseg></trk></gpx>"""


class Host:
    def __init__(self, build):
        self.process = subprocess.Popen([os.path.join(build, "cobblestrand-host")], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
        self.next_id = 1

    def send(self, command, **arguments):
        request_id = self.next_id
        self.next_id += 1
        line = json.dumps({"id": request_id, "cmd": command, "args": arguments}) + "\n"
        self.process.stdin.write(line.encode())
        self.process.stdin.flush()
        return request_id

    def reply(self):
        line = self.process.stdout.readline()
        return time.monotonic(), line


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
    with tempfile.TemporaryDirectory() as folder:
        big = os.path.join(folder, "big.gpx")
        small = os.path.join(folder, "small.gpx")
        with open(small, "w") as out:
            out.write(SMALL_GPX)
        subprocess.run([os.path.join(build, "bench", "gpx_bench"), "--benchmark_filter=^BM_ReadGpx$", "--benchmark_min_time=0.01"],
                       env=dict(os.environ, COBBLESTRAND_GPX_SAMPLE=big), check=True, stdout=subprocess.DEVNULL)
        size = os.path.getsize(big)
        host = Host(build)
        host.send("import_file", path=small)
        host.reply()

        start = time.monotonic()
        import_id = host.send("import_file", path=big)
        other_id = host.send("get_track_data", trackId="track_1")
        replies = {}
        while len(replies) < 2:
            at, line = host.reply()
            replies[json.loads(line)["id"]] = at
        imported = replies[import_id]
        host.send("get_track_data", trackId="track_2")
        received, line = host.reply()
        host.process.stdin.close()
        host.process.wait()

        print(f"file: {size / 1e6:.1f} MB")
        print(f"get_track_data of another track answered after {1000 * (replies[other_id] - start):.1f} ms "
              f"(the import took {1000 * (imported - start):.0f} ms)")
        print(f"import_file: {imported - start:.3f} s")
        print(f"get_track_data: {received - imported:.3f} s, {len(line) / 1e6:.1f} MB of JSON, "
              f"{len(line) / 1e6 / (received - imported):.0f} MB/s as received")
        print(f"import_file + get_track_data: {received - start:.3f} s")


if __name__ == "__main__":
    main()
