proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "alpha beta,gamma $i," }
    set s 0
    foreach w [split [string range $t 0 end-1] ","] { incr s [string length $w] }
    puts "foreach_items: $s"
}
main [expr {[lindex $argv 0] * 50000}]
