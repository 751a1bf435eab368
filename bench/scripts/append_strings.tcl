proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "word " }
    puts "append_strings: [string length $t]"
}
main [expr {[lindex $argv 0] * 300000}]
