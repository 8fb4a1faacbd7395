! LSQ: fits a quadratic to twenty disturbed points of a known one and
! prints the coefficients and the residual norm.
program lsq
  use points
  implicit none
  integer, parameter :: m = 20, n = 3
  double precision :: t(m), y(m), c(n), w(n, n)
  integer :: info

  call make_points(t, y)
  call dfit(m, n, t, y, c, w, info)
  if (info /= 0) then
    print '(a, i0)', 'lsq: no fit, pivot ', info
    stop 1
  end if
  call show_fit(c)

contains

  subroutine show_fit(coef)
    double precision, intent(in) :: coef(:)
    integer :: j
    do j = 1, size(coef)
      print '(a, i0, a, f9.5)', 'c(', j, ') = ', coef(j)
    end do
    print '(a, es10.3)', 'residual: ', residual(coef, t, y)
  end subroutine show_fit

end program lsq
