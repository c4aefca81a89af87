#!/usr/bin/env python3
"""Times a render in parts beside the whole render, in the same run.

    bench/farm/compare.py BUILD_DIR [--seconds S] [--size WxH] [--parts N]

A timeline of S seconds (default 60) with cuts, a Blur, a Motion Blur and a
Cross Fader over two H.264 clips, rendered at WxH (default 1280x720) into
H.264 MP4: the whole render (the reference), then kestrel-farm with N parts
(default 4) on the local scheduler and on a one-node Slurm cluster this
script starts for itself (private munge key and socket, free ports, stopped
by process id), and the join alone on the same parts. Prints wall seconds,
ratios to the whole render and the frame cost, and from it the time of a
two-hour 3840x2160 timeline on 50 nodes (the render's and the join's cost
a frame scaled by the pixels from the measured size).
"""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def timed(command, env=None):
    began = time.monotonic()
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), result.stdout))
    return time.monotonic() - began


class Slurm:
    """A one-node cluster of this script's own, in `folder`."""

    def __init__(self, folder, cpus):
        self.folder = folder
        self.pid_files = []
        os.makedirs(folder + "/munge", mode=0o700)
        for name in ("state", "spool"):
            os.makedirs(folder + "/" + name)
        key = folder + "/munge/munge.key"
        with open(key, "wb") as f:
            f.write(os.urandom(1024))
        os.chmod(key, 0o400)
        sock = folder + "/munge/munge.socket"
        subprocess.run(["/usr/sbin/munged", "--socket=" + sock, "--key-file=" + key,
                        "--pid-file=" + folder + "/munge/munged.pid",
                        "--log-file=" + folder + "/munge/munged.log",
                        "--seed-file=" + folder + "/munge/seed", "--force"], check=True)
        self.pid_files.append(folder + "/munge/munged.pid")
        node = socket.gethostname().split(".")[0]
        conf = folder + "/slurm.conf"
        with open(conf, "w") as f:
            f.write("\n".join([
                "ClusterName=kestrelbench", "SlurmctldHost=%s(127.0.0.1)" % node,
                "SlurmctldPort=%d" % free_port(), "SlurmdPort=%d" % free_port(),
                "AuthType=auth/munge", "CredType=cred/munge", "AuthInfo=socket=" + sock,
                "SlurmUser=root", "SlurmdUser=root",
                "StateSaveLocation=%s/state" % folder, "SlurmdSpoolDir=%s/spool" % folder,
                "SlurmctldPidFile=%s/slurmctld.pid" % folder, "SlurmdPidFile=%s/slurmd.pid" % folder,
                "SlurmctldLogFile=%s/slurmctld.log" % folder, "SlurmdLogFile=%s/slurmd.log" % folder,
                "ProctrackType=proctrack/linuxproc", "TaskPlugin=task/none",
                "JobAcctGatherType=jobacct_gather/none", "AccountingStorageType=accounting_storage/none",
                "SchedulerType=sched/builtin", "SelectType=select/cons_tres",
                "SelectTypeParameters=CR_Core", "ReturnToService=2", "MpiDefault=none",
                "SwitchType=switch/none", "MinJobAge=600", "KillWait=2", "InactiveLimit=0",
                "NodeName=%s NodeAddr=127.0.0.1 CPUs=%d RealMemory=1000 State=UNKNOWN" % (node, cpus),
                "PartitionName=bench Nodes=%s Default=YES MaxTime=INFINITE State=UP" % node, ""]))
        self.env = dict(os.environ, SLURM_CONF=conf)
        subprocess.run(["/usr/sbin/slurmctld", "-i", "-f", conf], check=True, env=self.env)
        self.pid_files.append(folder + "/slurmctld.pid")
        subprocess.run(["/usr/sbin/slurmd", "-f", conf], check=True, env=self.env)
        self.pid_files.append(folder + "/slurmd.pid")
        for _ in range(200):
            state = subprocess.run(["sinfo", "-h", "-o", "%t"], env=self.env, text=True,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if state.startswith("idle"):
                return
            time.sleep(0.1)
        self.stop()
        raise RuntimeError("the one-node Slurm cluster did not come up")

    def stop(self):
        for path in reversed(self.pid_files):
            try:
                pid = int(open(path).read().strip())
            except (OSError, ValueError):
                continue
            os.kill(pid, signal.SIGTERM)
            for _ in range(100):
                try:
                    os.kill(pid, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--size", default="1280x720")
    parser.add_argument("--parts", type=int, default=4)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    render = build + "/cli/kestrel-render"
    farm = build + "/cli/kestrel-farm"
    maker = build + "/tools/kestrel-make-clip"
    width, height = (int(v) for v in args.size.split("x"))
    s = args.seconds
    folder = tempfile.mkdtemp(prefix="kestrel-farm-bench-")
    try:
        os.makedirs(folder + "/clips")
        for name in ("a", "b"):
            timed([maker, "-s", args.size, "-r", "30", "-t", str(s), folder + "/clips/%s.mp4" % name])
        us = 1000000
        with open(folder + "/bench.kestrel", "w") as f:
            f.write('{"kestrel_project": 1, "output": {"path": "whole.mp4", "video_codec": "libx264", '
                    '"width": %d, "height": %d}, "items": [\n' % (width, height))
            items = []
            # A cut every tenth of the timeline, back and forth between the clips.
            for k in range(10):
                items.append('{"kind": "video1", "path": "clips/%s.mp4", "start": %d, "duration": %d, '
                             '"source_begin": %d}' % ("ab"[k % 2], k * s * us // 10, s * us // 10,
                                                      k * s * us // 10))
            items.append('{"kind": "filter", "effect_type": 0, "start": %d, "duration": %d}'
                         % (s * us // 5, s * us // 10))
            items.append('{"kind": "filter", "effect_type": 11, "start": %d, "duration": %d}'
                         % (s * us * 45 // 100, s * us // 10))
            items.append('{"kind": "transition", "effect_type": 0, "start": %d, "duration": %d}'
                         % (s * us * 70 // 100, s * us // 10))
            items.append('{"kind": "video2", "path": "clips/b.mp4", "start": %d, "duration": %d}'
                         % (s * us * 70 // 100, s * us * 30 // 100))
            f.write(",\n".join(items) + "]}\n")
        project = folder + "/bench.kestrel"
        frames = round(s * 30000 / 1001)
        n = str(args.parts)

        whole = timed([render, project, "-o", folder + "/whole.mp4"])
        local = timed([farm, project, "-o", folder + "/local.mp4", "--parts", n, "--scheduler", "local"])
        slurm = None
        try:
            cluster = Slurm(folder + "/slurm", os.cpu_count() or 4)
        except (OSError, RuntimeError, subprocess.CalledProcessError) as error:
            print("no one-node Slurm cluster here (%s): its line is left out" % error)
        else:
            try:
                slurm = timed([farm, project, "-o", folder + "/slurm.mp4", "--parts", n, "--wait"],
                              env=cluster.env)
            finally:
                cluster.stop()
        parts = []
        for k in range(args.parts):
            path = "%s/part-%d.mp4" % (folder, k)
            if subprocess.run([render, project, "--part", "%d/%s" % (k, n), "-o", path],
                              stdout=subprocess.DEVNULL).returncode == 0:
                parts.append(path)
        join = timed([render, project, "--join"] + parts + ["-o", folder + "/joined.mp4"])

        print("%d s at %s, %d frames, %s parts" % (s, args.size, frames, n))
        print("%-34s %8s %8s" % ("", "wall s", "ratio"))
        print("%-34s %8.2f %8.2f" % ("whole render (reference)", whole, 1.0))
        print("%-34s %8.2f %8.2f" % ("farm, local scheduler", local, local / whole))
        if slurm is not None:
            print("%-34s %8.2f %8.2f" % ("farm, one-node Slurm (--wait)", slurm, slurm / whole))
        print("%-34s %8.3f %8.3f" % ("join alone", join, join / whole))
        per_frame = whole / frames
        scale = 3840 * 2160 / (width * height)
        long_frames = 2 * 3600 * 30000 / 1001
        nodes = 50
        per_node = long_frames / nodes * per_frame * scale
        join_long = join / frames * long_frames * scale
        print("whole render: %.2f ms a frame here; at 3840x2160 about %.1f ms" %
              (per_frame * 1e3, per_frame * scale * 1e3))
        print("2 h at 3840x2160 (%d frames): one machine %.1f h; 50 nodes %.1f min a part "
              "+ join %.1f min = %.1f min" % (long_frames, long_frames * per_frame * scale / 3600,
                                               per_node / 60, join_long / 60,
                                               (per_node + join_long) / 60))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
