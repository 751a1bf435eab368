proc addTwo {a b} { return [expr {$a + $b}] }
proc bump {name} { upvar 1 $name x; incr x }
proc main {n} {
    set s 0
    set bumps 0
    for {set i 1} {$i <= $n} {incr i} {
        set s [expr {[addTwo $s $i] % 1000003}]
        bump bumps
    }
    puts "calls: $s $bumps"
}
main [expr {[lindex $argv 0] * 100000}]
