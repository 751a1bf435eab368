proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "entry $i\n" }
    set s 0
    set len [string length $t]
    for {set i 0} {$i < $len} {incr i} { if {[string index $t $i] eq "e"} { incr s } }
    puts "index_chars: $s"
}
main [expr {[lindex $argv 0] * 20000}]
