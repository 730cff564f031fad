// Both programs against the files and streams a user (or an attacker) can
// hand them: FIFOs, devices, links, long names and paths, files with a
// mode, an owner or a second link, a full or closed standard output,
// numbers typed with a leading zero or a prefix, empty values, names with
// control bytes, one file as input and output; and against the edges of the
// process: the file-size and memory limits, the stop signals (at a point the
// key list holds the run at, or at a chosen system call through strace), a
// folder changing under a scan, the X server ending under the window; for
// kartolin-notes also pictures that are no files or have two names, one
// path given to two options, a full disk. Each row is a shell
// command run in a scratch folder (which holds the six shipped pictures in `pictures/`), the exit
// code and messages it must end with, and a shell command run afterwards whose output shows what
// became of the files. Every program run is under `timeout`, so a hang fails its row instead of the
// whole suite.
//
// Rows that name the machine's device files (/dev/null, /dev/full,
// /dev/stdout) run, as root, in a private mount namespace with a /dev of
// their own, so that a program that replaced a device would do no harm; as
// another user they run on the real /dev, which they cannot change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/programs.h"
#include "support/shell.h"

namespace kn::e2e {
namespace {

namespace fs = std::filesystem;
using test::BinDir;
using test::ReadText;
using test::RunShell;
using test::ShellQuote;

// What a row needs of the machine.
enum class Needs {
  kNothing,
  kPrivateDev,   // writes to the device files in /dev
  kSmallDisk,    // mounts a small tmpfs: root, in a private mount namespace
  kRoot,         // gives files to another user
  kOtherUser,    // runs {user}: as root, through setpriv as nobody
  kStrace,       // runs {strace}: a signal or an error at a chosen system call
  kXServer,      // starts an X server of its own (Xvfb)
  kMemoryLimit,  // limits the address space (ulimit -v), which the sanitizers cannot run in
};

struct Row {
  std::string name;
  // Shell lines run first in the scratch folder; they must succeed.
  std::string setup;
  // The run. {kartolin} and {notes} stand for the two programs, each under
  // a timeout; {user} before them runs them as a user whom permissions bind;
  // {strace} before them runs them under strace, whose -e inject= options
  // follow: a signal or an error at a system call, the same every time.
  std::string command;
  int exit_code = 0;
  // A part of standard error ({work}: the scratch folder, {bin}: the
  // programs' folder); empty: standard error must be empty.
  std::string err;
  // The whole of standard error is `err`.
  bool err_is_all = false;
  // A part of standard output; empty: not checked.
  std::string out;
  // Shell lines run after the command, and exactly what they must print.
  std::string after;
  std::string after_is;
  Needs needs = Needs::kNothing;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

// The rows name only the fields they need; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// A name of 255 bytes, the most a Linux file system takes.
const std::string kLongName = std::string(251, 'A') + ".png";

// A source picture for clip and a folder of the six pictures, made by the
// program under test from the shipped pictures.
constexpr std::string_view kGrapeSource = "{kartolin} view pictures/GRAPE.BAX -o grape.png\n";
constexpr std::string_view kCopyFolder = "mkdir dir && cp pictures/*.BAX dir/\n";

// kartolin-notes headless on the scratch folder's pictures.
const std::string kNotes = "{notes} --headless --dir pictures ";
// Space at the title, then the page waits a day of machine time for the
// next key: about 0.15 s of the program's time, and more under the
// sanitizers, to send it a signal.
const std::string kHoldAtThePage = "--keys Space,@1573040:Space ";

// {notes} with `args`, with `signal` sent to it once `file` appears (a
// shot of the point the signal is meant for). Started in the foreground,
// so that SIGINT and SIGQUIT are not ignored as a background job's are.
std::string SignalWhen(const std::string& file, const std::string& signal,
                       const std::string& args) {
  return "(i=0; until [ -e " + file +
         " ] || [ $i -ge 2000 ]; do sleep 0.01; i=$((i+1)); done; "
         "kill -" +
         signal + " $(cat notes.pid)) & " + "{notes-pid} --headless --dir pictures " + args +
         " 3>&-; s=$?; exec 3>&-; wait; exit $s";
}

// A WAV written into a FIFO that the shell reads: its header, and the
// count of the bytes after it. fd 3 holds the FIFO open so that the
// program finds a reader.
constexpr std::string_view kWavFifo = "mkfifo wav.fifo";
const std::string kReadWavFifo =
    "exec 3<>wav.fifo; { head -c 44 >wav.head; wc -c >wav.rest; } <wav.fifo 3>&- & ";
// Prints "wav whole" when the header counts the bytes that follow it.
const std::string kWavWhole =
    "[ \"$(od -An -tu4 -j40 -N4 wav.head)\" -eq \"$(cat wav.rest)\" ] && "
    "[ \"$(od -An -tu4 -j4 -N4 wav.head)\" -eq $(($(cat wav.rest) + 36)) ] && echo wav whole";

// A path of 4,095 bytes, the longest open() takes (with the NUL, PATH_MAX):
// $f, a name of 73 bytes in the folder $p, twenty folders of 200-byte names
// deep.
constexpr std::string_view kLongestPath =
    "p=.; i=0; while [ $i -lt 20 ]; do p=$p/$(printf '%0200d' 0); i=$((i+1)); done; "
    "f=$p/$(printf '%069d' 0).png; [ ${#f} -eq 4095 ] || exit 9; ";

// A folder name with a new line, a terminal's clear-screen and
// window-title sequences, and a bell.
constexpr std::string_view kHostileFolder = R"(d=$(printf 'pics\nnext \033[2J\033]0;title\007'); )";

// Each limit of the address space from 1 MB up, 50 KB a step, until the
// program runs whole: at every one it either cannot be loaded (127, the
// system's loader), or runs, or says it is out of memory (4) with its
// files as they were; never a crash. `run` is the program's command line,
// `check` what must hold after a run that ran out of memory.
std::string EveryMemoryLimit(const std::string& name, const std::string& run,
                             const std::string& check) {
  return "kb=1000; while [ $kb -le 200000 ]; do "
         "(ulimit -v $kb; " +
         run +
         " >/dev/null 2>err); c=$?; "
         "case $c in 0) break;; 4) grep -q '^[a-z-]*: out of memory' err || "
         "echo \"" +
         name + " at $kb KB: no message\"; " + check + " : >" + name +
         ".ran-out;; 127) ;; *) echo \"" + name +
         " at $kb KB: exit $c\";; esac; "
         "ls -A | grep '\\.tmp$'; kb=$((kb+50)); done";
}

std::vector<Row> Table() {
  const std::string grape(kGrapeSource);
  const std::string copy(kCopyFolder);
  std::vector<Row> rows = {
      // --- outputs: devices, links, names, modes -------------------------
      {.name = "OutputToDevNullWritesTheDevice",
       .command = "{kartolin} view pictures/T1.BAX -o /dev/null",
       .out = "wrote /dev/null: 72\u00D748 pixels",
       .after = "test -c /dev/null && echo device",
       .after_is = "device\n",
       .needs = Needs::kPrivateDev},
      {.name = "OutputToDevFullFailsAndKeepsTheDevice",
       .command = "{kartolin} view pictures/T1.BAX -o /dev/full",
       .exit_code = 1,
       .err = "kartolin: cannot write /dev/full: No space left on device\n",
       .after = "test -c /dev/full && echo device",
       .after_is = "device\n",
       .needs = Needs::kPrivateDev},
      {.name = "OutputToDevStdoutGoesThroughTheStream",
       .setup = "echo earlier >stream",
       .command = "{kartolin} view pictures/T1.BAX -o /dev/stdout >>stream",
       .err = "wrote /dev/stdout: 72\u00D748 pixels",
       .after = "test -L /dev/stdout && echo link; head -c 12 stream | tail -c 4",
       .after_is = "link\n\x89PNG",
       .needs = Needs::kPrivateDev},
      {.name = "OutputToDevStdoutIntoAPipe",
       .command = "{kartolin} view pictures/T1.BAX -o /dev/stdout | tail -c +2 | head -c 3",
       .err = "wrote /dev/stdout: 72\u00D748 pixels",
       .out = "PNG",
       .after = "test -L /dev/stdout && echo link",
       .after_is = "link\n",
       .needs = Needs::kPrivateDev},
      {.name = "OutputLinkedToADeviceWritesTheDevice",
       .setup = "mkdir out && ln -s /dev/null out/sink.png",
       .command = "{kartolin} view pictures/T1.BAX -o out/sink.png",
       .out = "wrote out/sink.png",
       .after = "test -L out/sink.png && test -c /dev/null && echo kept",
       .after_is = "kept\n",
       .needs = Needs::kPrivateDev},
      {.name = "OutputLinkedToAFileReplacesTheFileKeepsTheLink",
       .setup = "mkdir out && echo old >out/real.png && ln -s real.png out/link.png",
       .command = "{kartolin} view pictures/T1.BAX -o out/link.png",
       .out = "wrote out/link.png",
       .after = "test -L out/link.png && echo link; ls -A out; tail -c +2 out/real.png | head -c 3",
       .after_is = "link\nlink.png\nreal.png\nPNG"},
      {.name = "OutputLinkedToANewNameMakesIt",
       .setup = "mkdir out && ln -s made.png out/link.png",
       .command = "{kartolin} view pictures/T1.BAX -o out/link.png",
       .out = "wrote out/link.png",
       .after = "test -L out/link.png && echo link; ls -A out",
       .after_is = "link\nlink.png\nmade.png\n"},
      {.name = "OutputWithTheLongestNameAFolderTakes",
       .setup = "mkdir out",
       .command = "{kartolin} view pictures/T1.BAX -o out/" + kLongName,
       .out = "wrote out/" + kLongName,
       .after = "ls -A out",
       .after_is = kLongName + "\n"},
      {.name = "ReplacedOutputKeepsItsMode",
       .setup = "mkdir out && echo old >out/kept.png && chmod 604 out/kept.png",
       .command = "{kartolin} view pictures/T1.BAX -o out/kept.png",
       .out = "wrote out/kept.png",
       .after = "stat -c %a out/kept.png; ls -A out",
       .after_is = "604\nkept.png\n"},
      {.name = "OutputTheUserMayNotWriteIsKept",
       .setup = "mkdir -m 777 out && echo old >out/locked.png && chmod 444 out/locked.png",
       .command = "{user}{kartolin} view pictures/T1.BAX -o out/locked.png",
       .exit_code = 2,
       .err = "kartolin: cannot write out/locked.png: Permission denied\n",
       .after = "cat out/locked.png; ls -A out",
       .after_is = "old\nlocked.png\n",
       .needs = Needs::kOtherUser},
      {.name = "ReplacedOutputKeepsItsOwner",
       .setup = "mkdir out && echo old >out/kept.png && chown 65534:65534 out/kept.png",
       .command = "{kartolin} view pictures/T1.BAX -o out/kept.png",
       .out = "wrote out/kept.png",
       .after = "stat -c %u:%g out/kept.png",
       .after_is = "65534:65534\n",
       .needs = Needs::kRoot},
      {.name = "OutputWithTwoLinksIsWrittenForBoth",
       .setup = "mkdir out && echo old >out/kept.png && ln out/kept.png out/twin.png",
       .command = "{kartolin} view pictures/T1.BAX -o out/kept.png",
       .out = "wrote out/kept.png",
       .after = "stat -c %h out/kept.png; ls -A out; tail -c +2 out/twin.png | head -c 3",
       .after_is = "2\nkept.png\ntwin.png\nPNG"},
      {.name = "OutputToAFifoWithoutReaderFailsAtOnce",
       .setup = "mkdir out && mkfifo out/f",
       .command = "{kartolin} view pictures/T1.BAX -o out/f",
       .exit_code = 2,
       .err = "kartolin: cannot write out/f: it is a FIFO that no process is reading\n",
       .after = "test -p out/f && echo FIFO",
       .after_is = "FIFO\n"},
      {.name = "OutputToAFifoWithAReader",
       .setup = "mkdir out && mkfifo out/f",
       // fd 3 holds the FIFO open, so that the reader is there before the
       // program opens it; fd 4, opened at once, is cat's input, so that the
       // bytes wait in the FIFO for cat however late cat starts.
       .command = "exec 3<>out/f 4<out/f; timeout 20 cat <&4 >got 3>&- 4<&- & "
                  "{kartolin} view pictures/T1.BAX -o out/f; s=$?; exec 3>&- 4<&-; wait; exit $s",
       .out = "wrote out/f",
       .after = "test -p out/f && echo FIFO; tail -c +2 got | head -c 3",
       .after_is = "FIFO\nPNG"},

      // --- inputs that are not regular files, or too large ---------------
      {.name = "InfoOfAFifo",
       .setup = "mkfifo f",
       .command = "{kartolin} info f",
       .exit_code = 2,
       .err = "kartolin: cannot read f: it is a FIFO, not a file\n"},
      {.name = "ViewOfAFifo",
       .setup = "mkfifo f",
       .command = "{kartolin} view f -o x.png",
       .exit_code = 2,
       .err = "kartolin: cannot read f: it is a FIFO, not a file\n",
       .after = "ls x.png 2>/dev/null",
       .after_is = ""},
      {.name = "ClipOfAFifo",
       .setup = "mkfifo f",
       .command = "{kartolin} clip f -o X.BAX",
       .exit_code = 2,
       .err = "kartolin: cannot read f: it is a FIFO, not a file\n"},
      {.name = "CheckOfAFolderWithAFifo",
       .setup = copy + "rm dir/T1.BAX && mkfifo dir/T1.BAX",
       .command = "{kartolin} check dir",
       .exit_code = 1,
       .out = "T1.BAX: FAIL: cannot read dir/T1.BAX: it is a FIFO, not a file\n"},
      {.name = "InfoOfDevZero",
       .command = "{kartolin} info /dev/zero",
       .exit_code = 2,
       .err = "kartolin: cannot read /dev/zero: it is a character device, not a file\n"},
      {.name = "CheckOfAPictureLinkedToDevZero",
       .setup = copy + "rm dir/LOGO.BAX && ln -s /dev/zero dir/LOGO.BAX",
       .command = "{kartolin} check dir",
       .exit_code = 1,
       .out = "LOGO.BAX: FAIL: cannot read dir/LOGO.BAX: it is a character device, not a file\n"},
      {.name = "InfoOfTheLargestBsaveFileReadsIt",
       .setup = "head -c 65542 /dev/zero >big.bax",
       .command = "{kartolin} info big.bax",
       .exit_code = 2,
       .err = "identifier 00h"},
      {.name = "InfoOfAFileLargerThanBsaveAllows",
       .setup = "head -c 65543 /dev/zero >big.bax",
       .command = "{kartolin} info big.bax",
       .exit_code = 2,
       .err = "kartolin: cannot read big.bax: it is larger than the 65,542 bytes a BSAVE "
              "picture can have\n"},
      {.name = "ClipOfASourceLargerThanAllowed",
       .setup = "truncate -s 65M big.png",
       .command = "{kartolin} clip big.png -o X.BAX",
       .exit_code = 2,
       .err = "kartolin: cannot read big.png: it is larger than 64 MiB"},

      // --- numbers and empty values ---------------------------------------
      {.name = "ScaleWithALeadingZeroIsDecimal",
       .command = "{kartolin} view pictures/T1.BAX -o x.png --scale 010",
       .out = "wrote x.png: 720\u00D7480 pixels"},
      {.name = "ScaleOfNineWithALeadingZero",
       .command = "{kartolin} view pictures/T1.BAX -o x.png --scale 09",
       .out = "wrote x.png: 648\u00D7432 pixels"},
      {.name = "ScaleInHexIsRefused",
       .command = "{kartolin} view pictures/T1.BAX -o x.png --scale 0x10",
       .exit_code = 2,
       .err = "kartolin: --scale: \"0x10\" is not a decimal number"},
      {.name = "EmptyScaleIsRefused",
       .command = "{kartolin} view pictures/T1.BAX -o x.png --scale ''",
       .exit_code = 2,
       .err = "kartolin: --scale: the value is empty"},
      {.name = "EmptyRectIsRefused",
       .setup = grape,
       .command = "{kartolin} clip grape.png --rect '' -o X.BAX",
       .exit_code = 2,
       .err = "kartolin: --rect: the value is empty",
       .after = "ls X.BAX 2>/dev/null",
       .after_is = ""},
      {.name = "EmptyOutputNameIsRefused",
       .setup = grape,
       .command = "{kartolin} clip grape.png -o ''",
       .exit_code = 2,
       .err = "kartolin: --output: the value is empty"},
      {.name = "StartTickWithALeadingZeroIsDecimal",
       // 06000000 is 1,572,864 in octal, within a day; 6,000,000 is not.
       .command = "{notes} --headless --dir pictures --keys Esc --start-tick 06000000",
       .exit_code = 2,
       .err = "kartolin-notes: --start-tick: '06000000' is not a tick count from 0 to 1,573,039"},
      {.name = "StartTickOfNineWithALeadingZero",
       .command = "{notes} --headless --dir pictures --keys Esc --start-tick 09"},
      {.name = "StartTickInHexIsRefused",
       .command = "{notes} --headless --dir pictures --keys Esc --start-tick 0x10",
       .exit_code = 2,
       .err = "kartolin-notes: --start-tick: '0x10' is not a tick count"},
      {.name = "EmptyStartTickIsRefused",
       .command = "{notes} --headless --dir pictures --keys Esc --start-tick ''",
       .exit_code = 2,
       .err = "kartolin-notes: --start-tick: '' is not a tick count"},
      {.name = "WindowScaleWithALeadingZeroIsDecimal",
       // 020 is 16 in octal, the largest scale; 20 is too large.
       .command = "{notes} --headless --dir pictures --keys Esc --scale 020",
       .exit_code = 2,
       .err = "kartolin-notes: --scale: '020' is not a whole number from 1 to 16"},

      // --- standard output full or closed ---------------------------------
      {.name = "InfoIntoAFullStandardOutput",
       .command = "{kartolin} info pictures/T1.BAX >/dev/full",
       .exit_code = 1,
       .err = "kartolin: cannot write standard output: No space left on device\n"},
      {.name = "CheckIntoAFullStandardOutput",
       .command = "{kartolin} check pictures >/dev/full",
       .exit_code = 1,
       .err = "kartolin: cannot write standard output: No space left on device\n"},
      {.name = "HelpIntoAFullStandardOutput",
       .command = "{kartolin} --help >/dev/full",
       .exit_code = 1,
       .err = "kartolin: cannot write standard output: No space left on device\n"},
      {.name = "ClipWithStandardOutputClosedStillWritesAWholeFile",
       .setup = grape + "mkdir out",
       .command = "{kartolin} clip grape.png -o out/GRAPE.BAX >&-",
       .exit_code = 1,
       .err = "kartolin: cannot write standard output: Bad file descriptor\n",
       .after = "ls -A out; cmp out/GRAPE.BAX pictures/GRAPE.BAX && echo same",
       .after_is = "GRAPE.BAX\nsame\n"},
      {.name = "NotesHelpWithStandardOutputClosed",
       .command = "{notes} --help >&-",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write standard output: Bad file descriptor\n"},
      {.name = "NotesVersionWithStandardOutputClosed",
       .command = "{notes} --version >&-",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write standard output: Bad file descriptor\n"},
      {.name = "NotesVersionIntoAFullStandardOutput",
       .command = "{notes} --version >/dev/full",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write standard output: No space left on device\n"},

      // --- kartolin-notes: pictures that are no files, or have two names --
      {.name = "NotesWithAFifoForTheFirstPicture",
       .setup = "rm pictures/T1.BAX && mkfifo pictures/T1.BAX",
       .command = kNotes + "--log run.log",
       .exit_code = 255,
       .err = "kartolin-notes: run-time error 75 (path/file access error): T1.BAX in "
              "{work}/pictures (it is a FIFO, not a file)\n",
       .after = "grep -o '\"number\":75.*' run.log",
       .after_is = "\"number\":75,\"address\":\"1000:0029\",\"file\":\"T1.BAX\"}\n"},
      {.name = "NotesWithAFifoForTheLatePicture",
       .setup = "rm pictures/OWORD.BAX && mkfifo pictures/OWORD.BAX",
       .command = kNotes + "--log run.log",
       .exit_code = 255,
       .err = "OWORD.BAX in {work}/pictures (it is a FIFO, not a file)\n",
       .after = R"(grep -c '"event":"error".*"file":"OWORD.BAX"' run.log)",
       .after_is = "1\n"},
      {.name = "NotesWithAPictureLinkedToDevZero",
       .setup = "rm pictures/LOGO.BAX && ln -s /dev/zero pictures/LOGO.BAX",
       .command = kNotes,
       .exit_code = 255,
       .err = "run-time error 75 (path/file access error): LOGO.BAX in {work}/pictures (it is "
              "a character device, not a file)\n"},
      // SIGTERM while the report of the FIFO's error waits for a key: the
      // error once, then the end the signal asks for.
      {.name = "NotesSigtermAfterTheErrorOfAFifo",
       .setup = "rm pictures/OWORD.BAX && mkfifo pictures/OWORD.BAX",
       .command = SignalWhen("shots/02-key-wait.png", "TERM",
                             kHoldAtThePage + "--shots shots --log run.log"),
       .exit_code = 143,
       .err = "kartolin-notes: run-time error 75 (path/file access error): OWORD.BAX in "
              "{work}/pictures (it is a FIFO, not a file)\n",
       .err_is_all = true,
       .after = R"(grep -c '"event":"error"' run.log; tail -1 run.log | grep -o 'exit.*')",
       .after_is = "1\nexit\",\"code\":143}\n"},
      {.name = "NotesMissingPictureSaysWhereThePicturesAre",
       .setup = "rm pictures/T1.BAX",
       .command = kNotes,
       .exit_code = 255,
       .err = "kartolin-notes: run-time error 53 (file not found): T1.BAX in {work}/pictures (the "
              "pictures are in {bin}; run from there or pass --dir)\n",
       .err_is_all = true},
      {.name = "NotesReadsTheNameAsItSpellsIt",
       .setup = "echo broken >pictures/t1.bax",
       .command = kNotes + "--keys Esc"},
      {.name = "NotesReadsTheSmallestOfNamesThatDifferInCase",
       .setup = "mv pictures/T2.BAX pictures/T2.bax && echo broken >pictures/t2.BAX",
       .command = kNotes + "--keys Esc",
       .err = "kartolin-notes: T2.BAX: T2.bax and t2.BAX in {work}/pictures differ only in case; "
              "the first is read\n",
       .err_is_all = true},

      // --- kartolin-notes: outputs -----------------------------------------
      // The message that the key list is used up has nowhere to go, and
      // goes nowhere: the GIF never takes standard error's number.
      {.name = "NotesStreamsClosedMessagesGoNowhere",
       .command = kNotes + "--keys Space --gif run.gif 2>&-",
       .exit_code = 3,
       .after = "head -c 6 run.gif; tail -c 1 run.gif; grep -c kartolin run.gif",
       .after_is = "GIF89a;0\n"},
      {.name = "NotesGifIntoAFullDevice",
       .command = kNotes + "--gif /dev/full",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write /dev/full: No space left on device\n",
       .err_is_all = true,
       .needs = Needs::kPrivateDev},
      {.name = "NotesWavIntoAFullDeviceTheLogIsWhole",
       .command = kNotes + "--wav /dev/full --log run.log",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write /dev/full: No space left on device\n",
       .err_is_all = true,
       .after = "tail -1 run.log | grep -o 'exit.*'",
       .after_is = "exit\",\"code\":0}\n",
       .needs = Needs::kPrivateDev},
      {.name = "NotesWavOnAFullDiskKeepsTheOldFile",
       .setup =
           "mkdir small && mount -t tmpfs -o size=64k kn-small small && echo old >small/tone.wav",
       .command = kNotes + "--wav small/tone.wav --log small/run.log",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write small/tone.wav: No space left on device\n",
       .err_is_all = true,
       .after = "cat small/tone.wav; ls -A small; tail -1 small/run.log | grep -o 'exit.*'",
       .after_is = "old\nrun.log\ntone.wav\nexit\",\"code\":0}\n",
       .needs = Needs::kSmallDisk},
      {.name = "NotesLogIntoAPipeWithoutReader",
       // The reader closes its end, and only then does the program start.
       .command = "{ (until [ -e closed ]; do sleep 0.01; done; " + kNotes +
                  "--log /dev/stdout --wav tone.wav --gif run.gif; echo $? >code; touch done) | "
                  "(exec 0<&-; touch closed; until [ -e done ]; do sleep 0.01; done); }; "
                  "exit $(cat code)",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write /dev/stdout: Broken pipe\n",
       .err_is_all = true,
       .after = "head -c 4 tone.wav; tail -c 1 run.gif",
       .after_is = "RIFF;",
       .needs = Needs::kPrivateDev},
      {.name = "NotesShotsOfAnEarlierRunGo",
       .setup =
           "mkdir -p shots/03-folder.png && touch shots/02-exit.png shots/07-key-wait.txt "
           "shots/1-one.png shots/notes.txt shots/02-exit.jpg && ln -s notes.txt shots/09-x.txt",
       .command = kNotes + "--keys Esc --shots shots",
       .after = "ls -A shots; test -s shots/02-exit.png && echo new",
       .after_is = "01-key-wait.png\n01-key-wait.txt\n02-exit.jpg\n02-exit.png\n02-exit.txt\n"
                   "03-folder.png\n1-one.png\nnotes.txt\nnew\n"},

      // --- the edges of the process ---------------------------------------
      // A write past the file-size limit fails (EFBIG) instead of killing
      // the program (SIGXFSZ): said, the temporary gone, the old file kept.
      {.name = "NotesWavPastTheFileSizeLimit",
       .setup = "echo old >run.wav",
       .command = "(ulimit -f 100; " + kNotes + "--wav run.wav --log run.log)",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write run.wav: File too large\n",
       .err_is_all = true,
       .after = "cat run.wav; ls -A | grep -v pictures; tail -1 run.log | grep -o 'exit.*'",
       .after_is = "old\nrun.log\nrun.wav\nexit\",\"code\":0}\n"},
      {.name = "ClipPastTheFileSizeLimit",
       .setup = grape + "mkdir out && echo old >out/GRAPE.BAX",
       .command = "(ulimit -f 1; {kartolin} clip grape.png -o out/GRAPE.BAX)",
       .exit_code = 1,
       .err = "kartolin: cannot write out/GRAPE.BAX: File too large\n",
       .err_is_all = true,
       .after = "cat out/GRAPE.BAX; ls -A out",
       .after_is = "old\nGRAPE.BAX\n"},
      // On a full disk each output that could not be written is named.
      {.name = "NotesEveryOutputThatFailsIsNamed",
       .setup = "mkdir small && mount -t tmpfs -o size=64k kn-small small && "
                "{ head -c 1M /dev/zero >small/fill 2>/dev/null || true; }",
       .command = kNotes + "--log small/l.log --gif small/g.gif --wav small/w.wav",
       .exit_code = 1,
       .err = "kartolin-notes: cannot write small/g.gif: No space left on device\n"
              "kartolin-notes: cannot write small/l.log: No space left on device\n"
              "kartolin-notes: cannot write small/w.wav: No space left on device\n",
       .err_is_all = true,
       .after = "ls -A small",
       .after_is = "fill\n",
       .needs = Needs::kSmallDisk},
      // An earlier shot that vanishes after the folder is listed (another
      // program, another run): every look at it and its removal say it is
      // gone. No error; the rest go.
      {.name = "NotesShotsFolderChangingDuringTheScan",
       .setup = "mkdir shots && touch shots/05-gone.png shots/06-old.png",
       .command = "{strace} -P 05-gone.png -P shots/05-gone.png -e "
                  "trace=%stat,%lstat,%fstat,unlink,unlinkat "
                  "-e inject=%stat,%lstat,%fstat,unlink,unlinkat:error=ENOENT " +
                  kNotes + "--keys Esc --shots shots",
       .after = "ls shots",
       .after_is = "01-key-wait.png\n01-key-wait.txt\n02-exit.png\n02-exit.txt\n05-gone.png\n",
       .needs = Needs::kStrace},
      // Names go into messages escaped: one line, no byte for the terminal
      // to obey; other scripts' letters as they are.
      {.name = "NotesFolderNamedWithControlBytesStaysOneLine",
       .setup = std::string(kHostileFolder) +
                R"(mkdir "$d" && cp pictures/*.BAX "$d" && rm "$d/T1.BAX")",
       .command = std::string(kHostileFolder) + R"({notes} --headless --dir "$d" --log run.log)",
       .exit_code = 255,
       .err = "kartolin-notes: run-time error 53 (file not found): T1.BAX in "
              "{work}/pics\\x0Anext \\x1B[2J\\x1B]0;title\\x07 (the pictures are in {bin}; run "
              "from there or pass --dir)\n",
       .err_is_all = true,
       .after = R"(grep -c '"event":"error"' run.log)",
       .after_is = "1\n"},
      {.name = "InfoOfANameWithControlBytesAndBadUtf8",
       .command = "{kartolin} info \"$(printf 'a\\nb\\033[2J\\351-\\303\\251')\"",
       .exit_code = 2,
       .err = "kartolin: cannot read a\\x0Ab\\x1B[2J\\xE9-\u00E9: No such file or directory\n",
       .err_is_all = true},
      // A link loop as the folder of the pictures says what it is.
      {.name = "NotesDirIsALinkLoop",
       .setup = "ln -s loop loop",
       .command = "{notes} --headless --dir loop",
       .exit_code = 2,
       .err = "kartolin-notes: --dir: loop: Too many levels of symbolic links\n",
       .err_is_all = true},
      // The longest path the system takes is written, though its temporary's
      // path would be longer: the temporary is made beside it by the
      // folder's descriptor.
      {.name = "ViewToTheLongestPath",
       .setup = std::string(kLongestPath) + R"(mkdir -p "$p")",
       .command = std::string(kLongestPath) + R"({kartolin} view pictures/T1.BAX -o "$f")",
       .out = "72\u00D748 pixels",
       .after = std::string(kLongestPath) + R"(ls -A "$p")",
       .after_is = std::string(69, '0') + ".png\n"},
      {.name = "NotesLogAtTheLongestPath",
       .setup = std::string(kLongestPath) + R"(mkdir -p "$p" && echo old >"$f")",
       .command = std::string(kLongestPath) + kNotes + R"(--keys Esc --log "$f")",
       .after = std::string(kLongestPath) + R"(ls -A "$p"; tail -1 "$f" | grep -o 'exit.*')",
       .after_is = std::string(69, '0') + ".png\nexit\",\"code\":0}\n"},
      // However little memory there is, the programs never crash.
      {.name = "NotesAtEveryMemoryLimit",
       .setup = "echo old >run.log",
       .command = EveryMemoryLimit(
           "notes", "{notes} --headless --dir pictures --log run.log --gif run.gif --shots s",
           "{ [ \"$(cat run.log)\" = old ] || tail -1 run.log | grep -q '\"event\":\"exit\"' || "
           "echo \"log broken at $kb KB\"; };"),
       .after = "ls notes.ran-out",
       .after_is = "notes.ran-out\n",
       .needs = Needs::kMemoryLimit},
      {.name = "ClipAtEveryMemoryLimit",
       .setup = grape + "echo old >X.BAX",
       .command =
           EveryMemoryLimit("clip", "{kartolin} clip grape.png -o X.BAX",
                            "{ [ \"$(cat X.BAX)\" = old ] || echo \"X.BAX broken at $kb KB\"; };"),
       .after = "ls clip.ran-out",
       .after_is = "clip.ran-out\n",
       .needs = Needs::kMemoryLimit},
      // The X server that the window is on ends during the run: the run
      // ends as a stop signal ends it, its outputs complete, exit 1. The
      // X server is the row's own; it is ended once the page waits for a
      // key (a day of machine time for the next), which its shot shows.
      {.name = "NotesTheXServerEndsUnderTheWindow",
       .command = "Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>display 2>xvfb.log & "
                  "echo $! >xvfb.pid; i=0; until [ -s display ] || [ $i -ge 2000 ]; do sleep 0.01; "
                  "i=$((i+1)); done; "
                  "(i=0; until [ -e shots/02-key-wait.png ] || [ $i -ge 2000 ]; do sleep 0.01; "
                  "i=$((i+1)); done; kill $(cat xvfb.pid)) & "
                  "DISPLAY=:$(cat display) WAYLAND_DISPLAY= {notes} --dir pictures --mute " +
                  kHoldAtThePage +
                  "--shots shots --log run.log --gif run.gif 3>&-; s=$?; wait; exit $s",
       .exit_code = 1,
       .err = "kartolin-notes: lost the connection to the X display :",
       .after = "tail -2 run.log | grep -o '\"mode\":0\\|exit.*'; ls shots | tail -1; "
                "tail -c 1 run.gif; echo",
       .after_is = "\"mode\":0\nexit\",\"code\":1}\n03-exit.txt\n;\n",
       .needs = Needs::kXServer},

      // --- kartolin over its own input ------------------------------------
      {.name = "ClipIntoAnOutputNamedLikeAPng",
       .setup = grape,
       .command = "{kartolin} clip grape.png -o copy.png",
       .err = "kartolin: warning: -o copy.png: clip writes a BSAVE picture for the page, and the "
              "name does not end in .BAX\n",
       .err_is_all = true,
       .out = "wrote copy.png"},
      {.name = "ViewIntoAnOutputNamedLikeABax",
       .command = "{kartolin} view pictures/T1.BAX -o copy.BAX",
       .err = "kartolin: warning: -o copy.BAX: view writes a PNG picture, and the name does not "
              "end in .png\n",
       .err_is_all = true,
       .out = "wrote copy.BAX"},
  };

  // kartolin given one file as its input and its output, however spelt:
  // refused, nothing written, the input as it was.
  struct OwnInput {
    const char* name;
    const char* setup;
    const char* command;
    const char* message;
    const char* kept;  // a shell test that the input is unchanged
  };
  const OwnInput own_inputs[] = {
      {"ViewOverItsInput", "cp pictures/T1.BAX T1.BAX", "view T1.BAX -o ./T1.BAX",
       "T1.BAX and -o ./T1.BAX name the same file", "cmp T1.BAX pictures/T1.BAX"},
      {"ClipOverItsSourceThroughALink", "ln -s grape.png link.png", "clip grape.png -o link.png",
       "grape.png and -o link.png name the same file", "test -L link.png && head -c 4 grape.png"},
      {"ClipOverAHardLinkOfItsSource", "ln grape.png twin.png", "clip twin.png -o grape.png",
       "twin.png and -o grape.png name the same file", "head -c 4 grape.png"},
  };
  for (const OwnInput& row : own_inputs) {
    rows.push_back({.name = std::string("Kartolin") + row.name,
                    .setup = grape + row.setup,
                    .command = std::string("{kartolin} ") + row.command,
                    .exit_code = 2,
                    .err = std::string("kartolin: ") + row.message + "; give -o another name\n",
                    .err_is_all = true,
                    .after = std::string(row.kept) + " >/dev/null && echo kept",
                    .after_is = "kept\n"});
  }

  // An output FIFO that no process reads: refused at once, before the run.
  for (const char* option : {"--log", "--wav", "--gif"}) {
    rows.push_back({.name = std::string("NotesOutputFifoWithoutReader") + (option + 2),
                    .setup = "mkdir out && mkfifo out/f",
                    .command = kNotes + option + " out/f",
                    .exit_code = 2,
                    .err = std::string("kartolin-notes: ") + option +
                           ": cannot write out/f: it is a FIFO that no process is reading\n",
                    .err_is_all = true,
                    .after = "test -p out/f && echo FIFO",
                    .after_is = "FIFO\n"});
  }

  // One path given to two options: refused before the run, naming both.
  // Nothing is made, and what was there stays.
  struct SamePath {
    const char* name;
    const char* setup;
    const char* args;
    const char* message;
    const char* files;  // afterwards, besides the pictures
  };
  const SamePath same_paths[] = {
      {"LogAndWav", "", "--log x --wav ./x", "--log x and --wav ./x name the same file", ""},
      {"LogAndGif", "", "--log x --gif x", "--log x and --gif x name the same file", ""},
      {"WavAndGif", "", "--gif x --wav \"$PWD/x\"", "--wav {work}/x and --gif x name the same file",
       ""},
      {"ShotsAndLog", "", "--shots x --log x", "--log x and --shots x name the same file", ""},
      {"ALinkAndTheNameItEndsIn", "ln -s made x", "--log x --wav made",
       "--log x and --wav made name the same file", "x\n"},
      {"HardLinks", "echo old >x && ln x y", "--log x --gif y",
       "--log x and --gif y name the same file", "x\ny\n"},
      {"AFileAmongTheShots", "", "--shots s --log s/01-key-wait.png",
       "--log: s/01-key-wait.png is a name the shots of --shots take", ""},
  };
  for (const SamePath& row : same_paths) {
    rows.push_back({.name = std::string("NotesSamePath") + row.name,
                    .setup = row.setup,
                    .command = kNotes + row.args,
                    .exit_code = 2,
                    .err = std::string("kartolin-notes: ") + row.message + "\n",
                    .err_is_all = true,
                    .after = "ls -A | grep -v pictures",
                    .after_is = row.files});
  }

  // Each stop signal at the page's wait: the run ends through the exit
  // procedure (the text screen back), every output complete.
  const std::pair<const char*, int> signals[] = {
      {"INT", 130}, {"TERM", 143}, {"HUP", 129}, {"QUIT", 131}, {"PIPE", 141}};
  for (const auto& [signal, code] : signals) {
    const std::string exit = std::to_string(code);
    std::string command = kReadWavFifo;
    command +=
        SignalWhen("shots/02-key-wait.png", signal,
                   kHoldAtThePage + "--shots shots --log run.log --gif run.gif --wav wav.fifo");
    rows.push_back(
        {.name = std::string("NotesStoppedBySig") + signal,
         .setup = std::string(kWavFifo),
         .command = command,
         .exit_code = code,
         .after = "tail -2 run.log | grep -o '\"mode\":0\\|exit.*'; ls shots | tail -1; "
                  "tail -c 1 run.gif; echo; " +
                  kWavWhole,
         .after_is = "\"mode\":0\nexit\",\"code\":" + exit + "}\n03-exit.txt\n;\nwav whole\n"});
  }

  // A stop signal while the outputs are opened (at the third change of a
  // temporary's mode: the log's own, the checks' two before it) is handled
  // as one during the run: every output complete, no temporary, 128 + N.
  // kartolin's the same, at the change of its output's temporary's mode.
  for (const auto& [signal, code] :
       {std::pair("INT", 130), std::pair("TERM", 143), std::pair("HUP", 129)}) {
    const std::string exit = std::to_string(code);
    std::string inject = "{strace} -e trace=fchmod -e inject=fchmod:signal=SIG";
    inject += signal;
    std::string notes = inject;
    notes += ":when=3 " + kNotes + "--log run.log --gif run.gif";
    rows.push_back({.name = std::string("NotesSig") + signal + "WhileItOpensItsOutputs",
                    .setup = "echo old >run.log && echo old >run.gif",
                    .command = notes,
                    .exit_code = code,
                    .after = "ls -A | grep -v pictures; tail -1 run.log | grep -o 'exit.*'; "
                             "tail -c 1 run.gif; echo",
                    .after_is = "run.gif\nrun.log\nexit\",\"code\":" + exit + "}\n;\n",
                    .needs = Needs::kStrace});
    rows.push_back({.name = std::string("ClipSig") + signal + "WhileItWrites",
                    .setup = grape + "mkdir out && echo old >out/GRAPE.BAX",
                    .command = inject + " {kartolin} clip grape.png -o out/GRAPE.BAX",
                    .exit_code = code,
                    .out = "wrote out/GRAPE.BAX",
                    .after = "ls -A out; cmp out/GRAPE.BAX pictures/GRAPE.BAX && echo same",
                    .after_is = "GRAPE.BAX\nsame\n",
                    .needs = Needs::kStrace});
  }
  return rows;
}

// --- running a row --------------------------------------------------------

inline constexpr int kTimedOut = 124;  // timeout(1)'s exit code
inline constexpr char kTimeout[] = "timeout -k 5 20 ";
// As root, {user}: the nobody user and group of a Debian system.
inline constexpr char kAsNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
// {strace}: strace's own lines out of the way; LeakSanitizer cannot run
// under a tracer, so a sanitizer build does not look for leaks there.
inline constexpr char kUnderStrace[] =
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
    "strace -f --quiet=all -o /dev/null ";

// Every `name` in `text` as `value`.
void ReplaceAll(std::string& text, const std::string& name, const std::string& value) {
  for (size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
}

std::string Expand(std::string text) {
  const std::pair<std::string, std::string> names[] = {
      {"{kartolin}", kTimeout + ShellQuote((BinDir() / "kartolin").string())},
      {"{notes}", kTimeout + ShellQuote((BinDir() / "kartolin-notes").string())},
      // The same, its process's number in notes.pid.
      {"{notes-pid}", kTimeout + std::string(R"(sh -c 'echo $$ >notes.pid; exec "$0" "$@"' )") +
                          ShellQuote((BinDir() / "kartolin-notes").string())},
      {"{user}", geteuid() == 0 ? kAsNobody : ""},
      {"{strace}", kUnderStrace},
  };
  for (const auto& [name, value] : names) ReplaceAll(text, name, value);
  return text;
}

// A /dev of its own with the device files and links the rows use; nothing
// runs when it cannot be made.
constexpr std::string_view kPrivateDev =
    "mount -t tmpfs -o mode=0755,size=64k kn-dev /dev && "
    "mknod -m 666 /dev/null c 1 3 && mknod -m 666 /dev/zero c 1 5 && "
    "mknod -m 666 /dev/full c 1 7 && "
    "ln -s /proc/self/fd /dev/fd && ln -s /proc/self/fd/0 /dev/stdin && "
    "ln -s /proc/self/fd/1 /dev/stdout && ln -s /proc/self/fd/2 /dev/stderr || exit 1\n";

constexpr std::string_view kPrivateDevShell = "unshare --mount --propagation private sh ";

// Whether this machine can give a row a private /dev (root, and a kernel
// and container that allow a mount namespace).
bool PrivateDevWorks() {
  static const bool works = RunShell(std::string(kPrivateDevShell) + "-c " +
                                     ShellQuote(std::string(kPrivateDev) + "test -c /dev/full") +
                                     " >/dev/null 2>&1") == 0;
  return works;
}

// Whether strace can trace the programs and inject into their system calls
// here (a container may forbid ptrace).
bool StraceWorks() {
  static const bool works =
      RunShell(Expand("{strace} -e trace=getpid -e inject=getpid:retval=1 true 2>/dev/null")) == 0;
  return works;
}

bool XServerWorks() {
  static const bool works = RunShell("command -v Xvfb >/dev/null 2>&1") == 0;
  return works;
}

// Whether the tests run the programs built with the sanitizers, which
// reserve more address space than any ulimit -v leaves.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// Whether the other user can run the programs: setpriv works here, and the
// build tree lies in folders that user may enter.
bool OtherUserWorks() {
  static const bool works = RunShell(Expand("{user}{kartolin} --version >/dev/null 2>&1")) == 0;
  return works;
}

class FilesAndStreamsTest : public ::testing::TestWithParam<Row> {};

TEST_P(FilesAndStreamsTest, EndsSoundly) {
  const Row& row = GetParam();
  const bool root = geteuid() == 0;
  if (row.needs == Needs::kRoot && !root) {
    GTEST_SKIP() << "skipped: giving a file to another user needs root";
  }
  if (row.needs == Needs::kOtherUser && root && !OtherUserWorks()) {
    GTEST_SKIP() << "skipped: running as root, and the nobody user cannot run the program "
                    "here (no setpriv, or the build lies in a folder closed to it)";
  }
  if (row.needs == Needs::kSmallDisk && (!root || !PrivateDevWorks())) {
    GTEST_SKIP() << "skipped: a full disk is a small tmpfs mounted in a private mount namespace, "
                    "which needs root and unshare --mount";
  }
  if (row.needs == Needs::kStrace && !StraceWorks()) {
    GTEST_SKIP() << "skipped: the row delivers its signal or error at a chosen system call "
                    "through strace, which is missing or may not trace here (ptrace forbidden)";
  }
  if (row.needs == Needs::kXServer && !XServerWorks()) {
    GTEST_SKIP() << "skipped: the row ends an X server of its own, and there is no Xvfb";
  }
  if (row.needs == Needs::kMemoryLimit && kSanitized) {
    GTEST_SKIP() << "skipped: the sanitizers reserve more address space than any ulimit -v "
                    "leaves a program; the row runs in the build without them";
  }
  const bool private_dev =
      (row.needs == Needs::kPrivateDev && root) || row.needs == Needs::kSmallDisk;
  if (private_dev && !PrivateDevWorks()) {
    GTEST_SKIP() << "skipped: as root this row writes to device files, which it does only in a "
                    "private mount namespace, and unshare --mount cannot make one here";
  }

  // Other builds may run the same row at the same time.
  const fs::path root_dir =
      fs::path(::testing::TempDir()) / ("kn-files-" + std::to_string(getpid()) + "-" + row.name);
  const fs::path work = root_dir / "work";
  const fs::path result = root_dir / "result";
  fs::remove_all(root_dir);
  fs::create_directories(work / "pictures");
  fs::create_directories(result);
  test::CopyShippedPictures(work / "pictures");

  const auto at = [&](const char* name) { return ShellQuote((result / name).string()); };
  std::string script = private_dev ? std::string(kPrivateDev) : "";
  script += "cd " + ShellQuote(work.string()) + " || exit 1\n";
  script += "(set -e\n" + Expand(row.setup) + "\n) && : >" + at("setup-done") + "\n";
  script += "(" + Expand(row.command) + "\n) >" + at("out") + " 2>" + at("err") + " </dev/null\n";
  script += "echo $? >" + at("code") + "\n";
  // ":" keeps the subshell valid when the row checks nothing afterwards.
  script += "(:\n" + Expand(row.after) + "\n) >" + at("after") + " 2>&1\n";
  std::ofstream(result / "row.sh") << script;
  RunShell((private_dev ? std::string(kPrivateDevShell) : std::string("sh ")) +
           ShellQuote((result / "row.sh").string()));

  ASSERT_TRUE(fs::exists(result / "setup-done")) << "the setup failed:\n" << row.setup;
  const int code = std::stoi("0" + ReadText(result / "code"));
  const std::string out = ReadText(result / "out");
  const std::string err = ReadText(result / "err");
  SCOPED_TRACE("stdout: " + out.substr(0, 500) + "\nstderr: " + err);
  EXPECT_NE(code, kTimedOut) << "the program hung and was stopped";
  EXPECT_EQ(code, row.exit_code);
  std::string want_err = row.err;
  // As the program sees them: the working folder as getcwd gives it, its
  // own folder as /proc/self/exe does, links resolved.
  ReplaceAll(want_err, "{work}", fs::canonical(work).string());
  ReplaceAll(want_err, "{bin}", fs::canonical(BinDir()).string());
  if (want_err.empty() || row.err_is_all) {
    EXPECT_EQ(err, want_err);
  } else {
    EXPECT_NE(err.find(want_err), std::string::npos) << "stderr lacks: " << want_err;
  }
  EXPECT_NE(out.find(row.out), std::string::npos) << "stdout lacks: " << row.out;
  EXPECT_EQ(ReadText(result / "after"), row.after_is) << "after the run: " << row.after;
  fs::remove_all(root_dir);
}

INSTANTIATE_TEST_SUITE_P(Each, FilesAndStreamsTest, ::testing::ValuesIn(Table()),
                         [](const ::testing::TestParamInfo<Row>& test) { return test.param.name; });

}  // namespace
}  // namespace kn::e2e
