proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "key$i=value\n" }
    set s 0
    foreach l [split $t "\n"] {
        if {[regexp -indices {=(v[a-z]+)} $l -> group]} { incr s [expr {[lindex $group 1] + 1}] }
    }
    puts "match_chunk: $s"
}
main [expr {[lindex $argv 0] * 20000}]
