# fish completion for zaltro-cli: commands, options, files, and the entry names of the
# archive already on the line for the commands that name entries.

set -l commands list extract add remove rename sort create txb2txt txt2txb export info import mission check

# The entry names of the archive given after the command (the first argument that is no option).
function __zaltro_cli_entries
    set -l words (commandline -opc)
    set -l seen 0
    for w in $words[2..-1]
        switch $w
            case '-*'
            case '*'
                set seen (math $seen + 1)
                if test $seen -eq 2
                    zaltro-cli list -- $w 2>/dev/null | string split -f1 \t
                    return
                end
        end
    end
end

complete -c zaltro-cli -f
for described in 'list:List the entries' 'extract:Write entries into a folder' \
        'add:Add files, then save' 'remove:Remove entries, then save' \
        'rename:Rename an entry, then save' 'sort:Sort the entries, then save' \
        'create:Write a new archive' 'txb2txt:Decode a TXB file' 'txt2txb:Encode a text as TXB' \
        'export:Decode a TXB entry, or write pictures, sounds or music' \
        'info:Summarise what an entry holds' 'import:Encode a text into the archive' \
        'mission:Show the mission file' 'check:Report what the game would refuse'
    set -l pair (string split -m1 : $described)
    complete -c zaltro-cli -n "not __fish_seen_subcommand_from $commands" -a $pair[1] -d $pair[2]
end

complete -c zaltro-cli -l yes -d 'Answer Yes to questions'
complete -c zaltro-cli -s q -l quiet -d 'Write only what went wrong'
complete -c zaltro-cli -s v -l verbose -d 'One line per entry written'
complete -c zaltro-cli -l game -x -a '1 2' -d 'Which mission file to take'
complete -c zaltro-cli -l wait -x -d 'Seconds to wait for another writer'
complete -c zaltro-cli -s h -l help -d 'Show the usage'
complete -c zaltro-cli -l version -d 'Show the version'

complete -c zaltro-cli -n "__fish_seen_subcommand_from $commands" -F
complete -c zaltro-cli -n "__fish_seen_subcommand_from list" -s l -l long -d 'Offset and type too'
complete -c zaltro-cli -n "__fish_seen_subcommand_from list info check" -l json -d 'JSON output'
complete -c zaltro-cli -n "__fish_seen_subcommand_from extract" -s O -l to-stdout -d 'Data to standard output'
complete -c zaltro-cli -n "__fish_seen_subcommand_from extract add create export" -s C -l directory -x -a '(__fish_complete_directories)' -d 'Folder'
complete -c zaltro-cli -n "__fish_seen_subcommand_from export" -l as -x -a 'png wav mid' -d 'Write pictures, sounds or music'
complete -c zaltro-cli -n "__fish_seen_subcommand_from export" -l palette -x -d 'Palette entry'
complete -c zaltro-cli -n "__fish_seen_subcommand_from extract add create" -s T -l files-from -r -F -d 'File of names'
complete -c zaltro-cli -n "__fish_seen_subcommand_from extract add create" -l null -d 'Names end in NUL'
complete -c zaltro-cli -n "__fish_seen_subcommand_from extract add create" -l exclude -x -d 'Pattern to leave out'
complete -c zaltro-cli -n "__fish_seen_subcommand_from add create" -l name -x -d 'Entry name of -'
complete -c zaltro-cli -n "__fish_seen_subcommand_from extract add remove rename sort create txb2txt txt2txb export import" -l force -d 'Replace or save anyway'
complete -c zaltro-cli -n "__fish_seen_subcommand_from add remove rename sort create import" -l no-mission -d 'Leave the mission file'
complete -c zaltro-cli -n "__fish_seen_subcommand_from sort" -l by -x -a 'name type' -d 'Sort key'
complete -c zaltro-cli -n "__fish_seen_subcommand_from create" -l format -x -a 'hog mvl' -d 'Archive format'
complete -c zaltro-cli -n "__fish_seen_subcommand_from extract remove rename export info" -a '(__zaltro_cli_entries)' -d 'Entry'
