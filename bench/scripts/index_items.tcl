proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "entry $i," }
    set items [split $t ","]
    set s 0
    for {set i 0} {$i < $n} {incr i} { incr s [string length [lindex $items $i]] }
    puts "index_items: $s"
}
main [expr {[lindex $argv 0] * 20000}]
