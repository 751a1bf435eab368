proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t $i; append t [expr {$i + 0.5}] }
    puts "append_numbers: [string length $t] [string range $t end-11 end]"
}
main [expr {[lindex $argv 0] * 100000}]
