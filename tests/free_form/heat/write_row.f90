! Prints one row of the temperature table: the step number and the
! first eight cells, clipped to [0, 1].  The first row comes with a
! header line.
subroutine write_row(step_no, u)
  use grid_mod, only: dp, clip
  implicit none
  integer, intent(in) :: step_no
  real(kind=dp), intent(in) :: u(:)
  logical, save :: first = .true.
  integer :: m

  m = min(8, size(u))
  if (first) then
    call write_header(m)
    first = .false.
  end if
  write (*, '(i5, 8f7.3)') step_no, clip(u(1:m))
end subroutine write_row

subroutine write_header(m)
  implicit none
  integer, intent(in) :: m
  integer :: j
  write (*, '(a5, 8(4x, a1, i2))') 'step', ('u', j, j = 1, m)
end subroutine write_header
