proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "item $i of the list\n" }
    regsub -all {[0-9]+} $t "#" t
    puts "replace_text: [string length $t] [lindex [split $t \n] 1]"
}
main [expr {[lindex $argv 0] * 20000}]
