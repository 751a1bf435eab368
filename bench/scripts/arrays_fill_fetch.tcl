proc main {n} {
    for {set i 1} {$i <= $n} {incr i} { set a($i) [expr {$i * 2}] }
    set s 0
    for {set i 1} {$i <= $n} {incr i} { incr s $a($i) }
    puts "arrays_fill_fetch: $s"
}
main [expr {[lindex $argv 0] * 62500}]
