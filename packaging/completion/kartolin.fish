# fish completion for kartolin

set -l commands clip view info check help
complete -c kartolin -f
complete -c kartolin -s h -l help -d 'show the help and exit'
complete -c kartolin -n "not __fish_seen_subcommand_from $commands" -l version -d 'show the version'
complete -c kartolin -n "not __fish_seen_subcommand_from $commands" -a clip -d 'cut a rectangle of a PNG or PCX into a .BAX file'
complete -c kartolin -n "not __fish_seen_subcommand_from $commands" -a view -d 'write a .BAX picture as a 16-colour PNG'
complete -c kartolin -n "not __fish_seen_subcommand_from $commands" -a info -d 'show the fields of a .BAX file'
complete -c kartolin -n "not __fish_seen_subcommand_from $commands" -a check -d 'check the six picture files of a folder for the page'
complete -c kartolin -n "not __fish_seen_subcommand_from $commands" -a help -d 'show the options of a command'

complete -c kartolin -n '__fish_seen_subcommand_from clip' -l rect -x -d 'the part to cut, X,Y,W,H in pixels'
complete -c kartolin -n '__fish_seen_subcommand_from clip' -s o -l output -r -F -d 'the .BAX file to write'
complete -c kartolin -n '__fish_seen_subcommand_from clip' -l nearest -d 'map other colours to the nearest page colour'
complete -c kartolin -n '__fish_seen_subcommand_from clip' -l dither -d 'map other colours by error diffusion, for photographs'
complete -c kartolin -n '__fish_seen_subcommand_from clip' -l background -x -a '(seq 0 15)' -d 'the page colour transparent pixels become'
complete -c kartolin -n '__fish_seen_subcommand_from clip' -a '(__fish_complete_suffix .png; __fish_complete_suffix .pcx)'
complete -c kartolin -n '__fish_seen_subcommand_from view' -s o -l output -r -F -d 'the PNG file to write'
complete -c kartolin -n '__fish_seen_subcommand_from view' -l scale -x -a '(seq 1 16)' -d 'enlarge by this whole factor'
complete -c kartolin -n '__fish_seen_subcommand_from view info' -a '(__fish_complete_suffix .BAX)'
complete -c kartolin -n '__fish_seen_subcommand_from check' -a '(__fish_complete_directories)'
complete -c kartolin -n '__fish_seen_subcommand_from help' -a "$commands"
