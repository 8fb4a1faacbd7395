! The program's REPORT: an external subroutine.
subroutine report(text)
  character(*), intent(in) :: text
  print *, text
end subroutine report
