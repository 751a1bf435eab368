proc main {n} {
    set l {}
    for {set i 1} {$i <= $n} {incr i} { lappend l "n[expr {($i * 7919) % 1000003}]" }
    set t [join $l "\n"]
    set sorted [lsort [split $t "\n"]]
    puts "sort_lines: [lindex $sorted 0] [lindex $sorted end] [llength $sorted]"
}
main [expr {[lindex $argv 0] * 62500}]
