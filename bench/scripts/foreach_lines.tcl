proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "alpha beta,gamma $i\n" }
    set s 0
    foreach l [split [string range $t 0 end-1] "\n"] { incr s [string length $l] }
    puts "foreach_lines: $s"
}
main [expr {[lindex $argv 0] * 50000}]
