proc main {n} {
    set s 0
    for {set i 1} {$i <= $n} {incr i} { set s [expr {($s + $i * 3) % 1000003}] }
    puts "arith: $s"
}
main [expr {[lindex $argv 0] * 300000}]
