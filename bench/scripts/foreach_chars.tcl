proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "alpha beta,gamma $i\n" }
    set s 0
    foreach c [split $t ""] { if {$c eq "a"} { incr s } }
    puts "foreach_chars: $s"
}
main [expr {[lindex $argv 0] * 20000}]
