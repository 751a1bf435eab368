proc main {n} {
    for {set i 1} {$i <= $n} {incr i} { set a($i) $i }
    set s 0
    foreach k [array names a] { incr s $a($k) }
    for {set i 1} {$i <= $n} {incr i} { unset a($i) }
    puts "arrays_iterate_delete: $s [array size a]"
}
main [expr {[lindex $argv 0] * 62500}]
