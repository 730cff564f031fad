"""A private PulseAudio server whose one sink is a null sink, so that a
browser's sound can be recorded exactly as the browser hands it over, on a
machine with no sound card and beside any other sound server.

    pulse = PrivatePulse(folder)        # browsers get PULSE_SERVER=pulse.server
    recording = pulse.record(folder / "sound.raw")
    ...
    samples = recording.stop()          # 16-bit mono samples at pulse.RATE
    pulse.stop()

`tones(samples)` finds the tones in a recording: their start, length and
frequency, each length measured between the first and the last sample
that reaches a fifth of the tone's peak.
"""
import array
import os
import subprocess
import time

PULSEAUDIO = "/usr/bin/pulseaudio"
PAREC = "/usr/bin/parec"
PACTL = "/usr/bin/pactl"
RATE = 48000
SINK = "kn_null"
START_SECONDS = 20
# Quiet between two tones, longer than any gap inside one (a zero crossing).
GAP_SECONDS = 0.01
LEVEL_FRACTION = 0.2


def missing():
    lacking = [tool for tool in (PULSEAUDIO, PAREC, PACTL) if not os.access(tool, os.X_OK)]
    return ", ".join(lacking) or None


class Recording:
    def __init__(self, process, path):
        self.process = process
        self.path = path

    def stop(self):
        """Ends the recording; returns its samples."""
        self.process.terminate()
        self.process.wait()
        samples = array.array("h")
        samples.frombytes(self.path.read_bytes()[: self.path.stat().st_size // 2 * 2])
        return samples


class PrivatePulse:
    def __init__(self, folder):
        folder.mkdir(parents=True, exist_ok=True)
        self.folder = folder
        socket = folder / "native"
        self.server = f"unix:{socket}"
        self.env = {**os.environ, "PULSE_RUNTIME_PATH": str(folder), "PULSE_STATE_PATH": str(folder),
                    "HOME": str(folder), "PULSE_SERVER": self.server}
        self.log = open(folder / "pulseaudio.log", "wb")
        # -n: none of the machine's own configuration; one null sink, anyone
        # who can reach the socket may play.
        self.process = subprocess.Popen(
            [PULSEAUDIO, "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disallow-module-loading=no", f"--load=module-native-protocol-unix socket={socket} "
             "auth-anonymous=1", f"--load=module-null-sink sink_name={SINK} rate={RATE}",
             "--log-target=stderr"],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + START_SECONDS
        while subprocess.run([PACTL, "info"], env=self.env, capture_output=True).returncode != 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"PulseAudio did not start (see {folder / 'pulseaudio.log'})")
            time.sleep(0.1)

    def record(self, path):
        """Records what the sink plays into `path`, from now on."""
        process = subprocess.Popen(
            [PAREC, f"--device={SINK}.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=20", "--raw", str(path)],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # parec has connected once the server lists its stream.
        deadline = time.monotonic() + START_SECONDS
        while b"parec" not in subprocess.run([PACTL, "list", "source-outputs"], env=self.env,
                                             capture_output=True).stdout:
            if process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("parec did not start recording")
            time.sleep(0.05)
        return Recording(process, path)

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


def tones(samples, rate=RATE):
    """The tones of `samples`: dicts of start and length (seconds) and hz."""
    if not samples:
        return []
    floor = LEVEL_FRACTION * max(abs(s) for s in samples)
    if floor == 0:
        return []
    loud = [i for i, s in enumerate(samples) if abs(s) >= floor]
    gap = int(GAP_SECONDS * rate)
    found = []
    first = previous = loud[0]
    for i in loud[1:] + [None]:
        if i is not None and i - previous <= gap:
            previous = i
            continue
        found.append(_measure(samples, first, previous, rate))
        if i is not None:
            first = previous = i
    return found


def _measure(samples, first, last, rate):
    """The tone around samples first..last, at a fifth of its own peak."""
    pad = int(GAP_SECONDS * rate)
    lo, hi = max(0, first - pad), min(len(samples), last + pad + 1)
    part = samples[lo:hi]
    floor = LEVEL_FRACTION * max(abs(s) for s in part)
    loud = [i for i, s in enumerate(part) if abs(s) >= floor]
    start, end = loud[0], loud[-1]
    # The frequency from the first to the last rising zero crossing, each
    # placed between its two samples.
    rising = [i + part[i] / (part[i] - part[i + 1]) for i in range(start, end)
              if part[i] < 0 <= part[i + 1]]
    hz = (len(rising) - 1) / (rising[-1] - rising[0]) * rate if len(rising) > 1 else 0.0
    return {"start": (lo + start) / rate, "length": (end - start + 1) / rate, "hz": hz}
