proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "entry $i\n" }
    set lines [split $t "\n"]
    set s 0
    for {set i 0} {$i < $n} {incr i} { incr s [string length [lindex $lines $i]] }
    puts "index_lines: $s"
}
main [expr {[lindex $argv 0] * 20000}]
