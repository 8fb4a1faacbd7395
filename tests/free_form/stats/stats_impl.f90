submodule (stats_api) stats_impl
  implicit none

contains

  module procedure summarize
    real(wp) :: y(size(x))
    y = x
    call sort_sample(y)
    call show_line(label // ' mean', mean(x))
    call show_line(label // ' sd', sqrt(variance(x)))
    call show_line(label // ' median', &
                   0.5_wp*(y((size(y)+1)/2) + y(size(y)/2 + 1)))
  end procedure summarize

  module procedure mean
    mean = sum(x) / max(1, size(x))
  end procedure

  module procedure variance
    real(wp) :: m
    m = mean(x)
    v = sum((x - m)**2) / max(1, size(x) - 1)
  end procedure variance

  ! Insertion sort: the samples are small.
  module procedure sort_sample
    integer :: i, j
    real(wp) :: t
    do i = 2, size(x)
      t = x(i); j = i - 1
      do while (j >= 1)
        if (x(j) <= t) exit
        x(j+1) = x(j); j = j - 1
      end do
      x(j+1) = t
    end do
  end procedure sort_sample

  subroutine show_line(what, value)
    character(len=*), intent(in) :: what
    real(wp), intent(in) :: value
    write (*, '(a20, f12.4)') what, value
  end subroutine show_line

end submodule stats_impl
