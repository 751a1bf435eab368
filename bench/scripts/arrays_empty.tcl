proc main {n} {
    for {set r 0} {$r < 3} {incr r} {
        for {set i 1} {$i <= $n} {incr i} { set a(k$i) $i }
        set full [array size a]
        array unset a
        array set a {}
    }
    puts "arrays_empty: $full [array size a]"
}
main [expr {[lindex $argv 0] * 62500}]
