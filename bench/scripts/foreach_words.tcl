proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "alpha beta,gamma $i\n" }
    set s 0
    foreach w [regexp -all -inline {\S+} $t] { incr s [string length $w] }
    puts "foreach_words: $s"
}
main [expr {[lindex $argv 0] * 50000}]
