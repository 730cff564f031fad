"""A small client of Firefox's Marionette protocol, for driving Firefox
without geckodriver (which Debian does not package).

Firefox started with --marionette listens on the port its profile's
`marionette.port` preference names; 0 picks a free one, which Firefox
writes to MarionetteActivePort in the profile folder. Each message is the
length of its JSON in decimal, a colon, and the JSON: the server first
sends a greeting, then answers every command [0, id, name, parameters]
with [1, id, error, result]. The commands are WebDriver's, by their
Marionette names.
"""
import json
import socket
import time

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


class MarionetteError(RuntimeError):
    pass


class Marionette:
    def __init__(self, port, host="127.0.0.1", timeout=60):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.buffer = b""
        self.next_id = 0
        hello = self._receive()
        if hello.get("marionetteProtocol") != 3:
            raise MarionetteError(f"not a Marionette server of protocol 3: {hello}")

    @classmethod
    def connect(cls, port_file, seconds, alive=lambda: True):
        """Connects once Firefox has written its port to `port_file`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and alive():
            if port_file.exists():
                text = port_file.read_text().strip()
                if text.isdigit():
                    try:
                        return cls(int(text))
                    except OSError:
                        pass
            time.sleep(0.1)
        raise MarionetteError(f"Firefox did not open Marionette within {seconds} s")

    def _receive(self):
        while b":" not in self.buffer:
            self._read_more()
        length, _, rest = self.buffer.partition(b":")
        size = int(length)
        self.buffer = rest
        while len(self.buffer) < size:
            self._read_more()
        message, self.buffer = self.buffer[:size], self.buffer[size:]
        return json.loads(message)

    def _read_more(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise MarionetteError("Firefox closed the Marionette connection")
        self.buffer += chunk

    def command(self, name, parameters=None):
        """Sends a command and returns its result's value (or the result)."""
        self.next_id += 1
        body = json.dumps([0, self.next_id, name, parameters or {}]).encode()
        self.sock.sendall(str(len(body)).encode() + b":" + body)
        while True:
            kind, message_id, error, result = self._receive()
            if kind == 1 and message_id == self.next_id:
                break
        if error:
            raise MarionetteError(f"{name}: {error.get('error')}: {error.get('message')}")
        if isinstance(result, dict) and set(result) == {"value"}:
            return result["value"]
        return result

    # The WebDriver commands a test needs.
    def new_session(self, capabilities=None):
        return self.command("WebDriver:NewSession", {"capabilities": capabilities or {}})

    def navigate(self, url):
        self.command("WebDriver:Navigate", {"url": url})

    def execute_script(self, script, args=()):
        return self.command("WebDriver:ExecuteScript", {"script": script, "args": list(args)})

    def find_element(self, css):
        found = self.command("WebDriver:FindElement", {"using": "css selector", "value": css})
        return found[ELEMENT_KEY]

    def element_click(self, element):
        self.command("WebDriver:ElementClick", {"id": element})

    def element_send_keys(self, element, text):
        self.command("WebDriver:ElementSendKeys", {"id": element, "text": text})

    def perform_actions(self, actions):
        self.command("WebDriver:PerformActions", {"actions": actions})
        self.command("WebDriver:ReleaseActions")

    def quit(self):
        try:
            self.command("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (OSError, MarionetteError):
            pass  # gone already
        self.sock.close()
