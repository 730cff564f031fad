# fish completion for kartolin-notes

# The key names for the last entry of a --keys list (after its last comma,
# and after @TICK: when it has one), each with the list before it.
function __kartolin_notes_keys
    set -l token (commandline -ct)
    string match -q -- '--keys=*' $token; and set token (string replace -- '--keys=' '' $token)
    set -l before (string match -r -- '^.*,' $token)
    set -l entry (string replace -r -- '^.*,' '' $token)
    if string match -q -- '@*' $entry
        string match -q -- '*:*' $entry; or return # the tick is being typed
        set before "$before"(string match -r -- '^@[^:]*:' $entry)
    end
    for name in (kartolin-notes --list-keys 2>/dev/null | string split ' ')
        printf '%s%s\n' $before $name
    end
end

complete -c kartolin-notes -f
complete -c kartolin-notes -s h -l help -d 'show the help and exit'
complete -c kartolin-notes -l version -d 'show the version, the commit, the compiler and the libraries'
complete -c kartolin-notes -l list-keys -d 'show the key names --keys takes'
complete -c kartolin-notes -l config -r -F -d 'read the window settings from FILE'
complete -c kartolin-notes -l print-config -d 'show the window settings in the file form'
complete -c kartolin-notes -l keys -x -a '(__kartolin_notes_keys)' -d 'keys to type'
complete -c kartolin-notes -l speed -x -a 'period instant' -d 'how fast the emulated PC works'
complete -c kartolin-notes -l start-tick -x -d 'the BIOS tick count at the start'
complete -c kartolin-notes -l dir -x -a '(__fish_complete_directories)' -d 'read the six pictures from DIR'
complete -c kartolin-notes -l scale -x -a '(seq 1 16)' -d 'show the picture N times its size'
complete -c kartolin-notes -l scaling -x -a 'integer fit' -d 'how the picture fills the window'
complete -c kartolin-notes -l fullscreen -d 'start in full screen'
complete -c kartolin-notes -l mute -d 'no sound'
complete -c kartolin-notes -l capture-dir -x -a '(__fish_complete_directories)' -d 'where screenshots and recordings go'
complete -c kartolin-notes -l headless -d 'no window: a virtual clock'
complete -c kartolin-notes -l linger -x -d 'type each key SECONDS after its wait starts'
complete -c kartolin-notes -l shots -x -a '(__fish_complete_directories)' -d 'write a PNG at every wait for a key into DIR'
complete -c kartolin-notes -l log -r -F -d 'write the events as JSON lines'
complete -c kartolin-notes -l wav -r -F -d 'write the sound as a WAV'
complete -c kartolin-notes -l gif -r -F -d 'write the run as an animated GIF'
complete -c kartolin-notes -l record-keys -r -F -d 'write every key the program gets as a --keys list'
